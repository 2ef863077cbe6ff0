// Guide texts as they arrive inside listings: times ("YYYY-MM-DD HH:MM:SS", Unix seconds as text
// or number) and titles (Base64 of UTF-8, or plain), read by the live screen and the catch-up
// dialog.
#include "fuzz_support.h"

#include "core/utils/guide_time.h"
#include "presentation/live/catch_up_controller.h"
#include "presentation/live/live_provider.h"

#include <QJsonArray>

#include <array>

namespace {

// A spread of zone offsets, none among them, picked by the input's length.
std::optional<int> offsetFor(size_t size) {
    static constexpr std::array<int, 5> offsets = {0, 4 * 3600, -(9 * 3600 + 1800), 14 * 3600, -18 * 3600};
    const size_t pick = size % (offsets.size() + 1);
    if (pick == offsets.size())
        return std::nullopt;
    return offsets[pick];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    const std::optional<int> offset = offsetFor(size);

    const QDateTime read = GuideTime::parse(text, offset);
    if (read.isValid()) {
        // What format() writes for that instant reads back as the same instant.
        const qint64 seconds = read.toSecsSinceEpoch();
        const QString written = GuideTime::format(seconds, offset);
        FUZZ_CHECK_EQUAL(GuideTime::parse(written, offset).toSecsSinceEpoch(), seconds, written);
        FUZZ_CHECK_EQUAL(CatchUpController::timeshiftStart(text).size(), 16, text);
    }

    const std::optional<qint64> asText = GuideTime::unixSeconds(QJsonValue(text));
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    const std::optional<qint64> asNumber =
        isNumber ? GuideTime::unixSeconds(QJsonValue(number)) : std::optional<qint64>();
    if (asText && asNumber && std::abs(*asText) < (qint64(1) << 53))
        FUZZ_CHECK_EQUAL(*asNumber, *asText, text);
    if (asText)
        GuideTime::format(*asText, offset);

    // The text as the start of a listing with a timestamp, the server's offset told by the two.
    const QJsonObject listing{
        {QStringLiteral("start"), text},
        {QStringLiteral("start_timestamp"), QString::number(asText.value_or(1'714'584'600))},
        {QStringLiteral("title"), text},
        {QStringLiteral("end"), text},
        {QStringLiteral("stop"), text}};
    if (const std::optional<int> told = GuideTime::serverOffsetSeconds(listing))
        FUZZ_CHECK(*told >= -18 * 3600 && *told <= 18 * 3600);

    // Titles, and the listing as both screens read it.
    FUZZ_CHECK(!CatchUpController::decodeTitle(text).isEmpty());
    const QJsonObject reply{{QStringLiteral("epg_listings"), QJsonArray{listing}}};
    LiveProvider::guideText(reply, QDate::currentDate());
    CatchUpController::buildListings(reply, QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    return 0;
}
