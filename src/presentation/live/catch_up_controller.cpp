/*
 * Turns a channel's programme-table reply into a list of finished programmes and opens a chosen
 * one in the player. Loading runs as a coroutine: it fetches the reply, has buildListings()
 * filter, sort and cap the rows, then publishes rows, error and loading flag together. Playback
 * starts from a row index, from which the recording's address is built using the row's start text
 * and the current stream id. A generation counter shared by the loads lets only the latest one
 * publish.
 */
#include "presentation/live/catch_up_controller.h"

#include "core/utils/log_categories.h"

#include "core/errors/errors.h"
#include "core/utils/guide_time.h"
#include "core/utils/redaction.h"
#include "data/local/app_settings.h"
#include "data/repository/iptv_repository.h"
#include "presentation/navigation/app_router.h"
#include "presentation/shared/controller_services.h"

#include <QDebug>
#include <QJsonArray>

#include <algorithm>

CatchUpController::CatchUpController(QObject *parent)
    : CatchUpController(ControllerServices<CatchUpController>::get(), parent) {}

CatchUpController::CatchUpController(const Services &services, QObject *parent)
    : QObject(parent)
    , m_router(services.router)
    , m_repository(services.repository)
    , m_settings(services.settings)
    , m_listings({{"title", [](const CatchUpRow &row) { return QVariant(row.title); }},
                  {"date", [](const CatchUpRow &row) { return QVariant(row.date); }},
                  {"span", [](const CatchUpRow &row) { return QVariant(row.span); }}}) {}

// Only stores the id. Rows already listed stay until a load replaces them, while recordingUrl()
// uses the new id at once, so call loadCatchUp() after changing it.
void CatchUpController::setStreamId(qint64 streamId) {
    if (m_streamId == streamId)
        return;
    m_streamId = streamId;
    emit changed();
}

void CatchUpController::loadCatchUp() {
    load();
}

QCoro::Task<> CatchUpController::load() {
    QPointer<CatchUpController> self(this);
    // Each load takes its own number. If a second load starts while the first waits, the member is
    // 2 and the first still holds 1, so the first drops its result and leaves the loading flag to
    // the second.
    const int generation = ++m_generation;
    m_isLoading = true;
    m_error.reset();
    emit changed();
    IptvRepository *repository = m_repository;
    QList<CatchUpRow> rows;
    std::optional<QString> failure;
    try {
        // Throwing here sends a missing repository through the same path as a failed request, so
        // the loading flag is still cleared and the error shown.
        if (!repository)
            throw AppError(QStringLiteral("No repository"));
        const QJsonObject reply = co_await repository->getFullEpg(QString::number(m_streamId));
        const GuideTime::ClockStyle style =
            GuideTime::clockStyle(m_settings ? m_settings->timeFormat() : QString());
        rows = buildListings(reply, QDateTime::currentDateTime(), style);
    } catch (const std::exception &error) {
        // This text goes to the log and to the error property, so it is redacted before either
        // use.
        failure = Redaction::redact(QString::fromUtf8(error.what()));
        qCWarning(lcLive).noquote() << "CatchUpController loadCatchUp error:" << *failure;
    }
    // Dropped when the dialog has closed, or a newer load (Retry) has started since.
    if (!self || generation != m_generation)
        co_return;
    // A failure empties the list, so rows from an earlier successful load do not stay beside the
    // error.
    m_listings.reset(failure ? QList<CatchUpRow>() : rows);
    m_error = failure;
    m_isLoading = false;
    emit changed();
}

QList<CatchUpRow> CatchUpController::buildListings(const QJsonObject &reply, const QDateTime &now,
                                                   GuideTime::ClockStyle style) {
    const qint64 nowSecs = now.toSecsSinceEpoch();
    QList<CatchUpRow> rows;
    for (const GuideTime::Listing &listing : GuideTime::readListings(reply)) {
        // An end equal to the current second still counts as not over.
        if (!listing.end || *listing.end >= nowSecs)
            continue; // not over yet, or no readable end
        // Whole minutes, rounded down: 5400 seconds give 90. A 45-second listing gives 0 and one
        // ending before its start gives a negative or zero value; both fall back to
        // kDefaultMinutes below, as does a missing start.
        const int minutes = listing.start ? int((*listing.end - *listing.start) / 60) : kDefaultMinutes;
        // Shown in the user's zone; the start text stays the server's, for the address.
        const QDateTime start = listing.start ? QDateTime::fromSecsSinceEpoch(*listing.start) : QDateTime();
        const QDateTime end = QDateTime::fromSecsSinceEpoch(*listing.end);
        rows.append(CatchUpRow{
            decodeTitle(listing.title),
            start.isValid() ? start.toString(QStringLiteral("dd/MM")) : QString(),
            start.isValid()
                ? GuideTime::clock(start, style) + QStringLiteral(" \u2014 ") + GuideTime::clock(end, style)
                : QString(),
            listing.startText,
            listing.start && minutes > 0 ? minutes : kDefaultMinutes,
        });
    }
    // Compares the received start texts, not times, so newest first relies on a year-first,
    // fixed-width form. Rows with an empty start go last, and equal starts keep the reply's order.
    // Sorting must come before the cut below, which then drops the oldest rows.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CatchUpRow &a, const CatchUpRow &b) { return a.start > b.start; });
    if (rows.size() > kMaxListings)
        rows.resize(kMaxListings);
    return rows;
}

QString CatchUpController::decodeTitle(const QString &title) {
    if (title.isEmpty())
        return QStringLiteral("Unknown");
    return GuideTime::title(title);
}

// The clock time is reformatted without conversion to the user's zone, because the server looks up
// the recording by its own time: a start read as 1 May 2024 20:30 becomes "2024-05-01:20-30".
QString CatchUpController::timeshiftStart(const QString &startText) {
    const QDateTime start = GuideTime::parse(startText, std::nullopt);
    if (!start.isValid())
        return startText;
    return start.toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
}

QString CatchUpController::recordingUrl(int index) const {
    if (!m_repository || index < 0 || index >= rows().size())
        return {};
    const CatchUpRow &row = rows().at(index);
    return m_repository->getTimeshiftUrl(m_streamId, timeshiftStart(row.start), row.durationMinutes);
}

void CatchUpController::openPlayer(int index) {
    const QString url = recordingUrl(index);
    // This also guards the rows().at() calls below, since recordingUrl() returns an empty address
    // for an index outside the list.
    if (url.isEmpty())
        return;
    const QString title = rows().at(index).title;
    if (!m_router)
        return;
    // The player's duration is passed in seconds, so a 90-minute row sends 5400.
    m_router->navigate(AppRouter::Operation::Push, QStringLiteral("/player"),
                       QVariantMap{{QStringLiteral("url"), url},
                                   {QStringLiteral("title"), title},
                                   {QStringLiteral("duration"), rows().at(index).durationMinutes * 60},
                                   {QStringLiteral("backRoute"), QStringLiteral("/live")}});
}
