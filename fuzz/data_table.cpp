// A programme table reply (get_simple_data_table): the catch-up rows, their times and titles, and
// the timeshift start of each.
#include "object_target.h"

#include "core/utils/guide_time.h"
#include "presentation/live/catch_up_controller.h"

#include <QJsonArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::optional<QJsonObject> reply = Fuzz::readReply(data, size);
    if (!reply)
        return 0;
    // "Now" is the last listing's end, so that a table holds both ended and running programmes
    // however long ago it was saved.
    const QJsonArray listings = reply->value(QStringLiteral("epg_listings")).toArray();
    const std::optional<qint64> lastEnd =
        listings.isEmpty()
            ? std::nullopt
            : GuideTime::unixSeconds(listings.last().toObject().value(QStringLiteral("stop_timestamp")));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(lastEnd.value_or(1'800'000'000), Qt::UTC);

    QList<CatchUpRow> rows;
    try {
        rows = CatchUpController::buildListings(*reply, now);
    } catch (const TypeError &) {
        return 0;
    }
    FUZZ_CHECK(rows.size() <= CatchUpController::kMaxListings);
    for (const CatchUpRow &row : rows) {
        FUZZ_CHECK(row.durationMinutes > 0);
        FUZZ_CHECK(!row.title.isEmpty());
        CatchUpController::timeshiftStart(row.start);
    }
    return 0;
}
