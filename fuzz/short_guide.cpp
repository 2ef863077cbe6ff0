// A short guide reply (get_short_epg): the guide text of the live screen, with its times and
// Base64 titles.
#include "object_target.h"

#include "presentation/live/live_provider.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::optional<QJsonObject> reply = Fuzz::readReply(data, size);
    if (!reply)
        return 0;
    try {
        const QString text = LiveProvider::guideText(*reply, QDate::currentDate());
        const QJsonValue listings = reply->value(QStringLiteral("epg_listings"));
        FUZZ_CHECK(text.isEmpty() || listings.isArray());
    } catch (const TypeError &) {
    }
    return 0;
}
