#include "presentation/live/catch_up_controller.h"

#include "core/errors/errors.h"
#include "core/utils/guide_time.h"
#include "core/utils/redaction.h"
#include "domain/repository/iptv_repository.h"
#include "presentation/shared/app_router.h"
#include "presentation/shared/controller_services.h"

#include <QDebug>
#include <QJsonArray>

#include <algorithm>

namespace {

// A guide text as a point in time: at the server's offset when a listing told it, else as local
// time, the reading for texts without a zone.
QDateTime readText(const QString &text, std::optional<int> offset) {
    const QDateTime read = GuideTime::parse(text, offset);
    if (!read.isValid() || offset)
        return read;
    return QDateTime(read.date(), read.time(), Qt::LocalTime);
}

// The start and end of a listing in Unix seconds: the timestamps when given, else the texts. An
// "end" that is a number is a Unix time (newer servers), with the text under "stop".
struct Times {
    std::optional<qint64> start;
    std::optional<qint64> end;
    QDateTime startShown; // wall-clock values to show, in the server's time
    QDateTime endShown;
};

Times readTimes(const QJsonObject &listing) {
    const std::optional<int> offset = GuideTime::serverOffsetSeconds(listing);
    const QString startText = listing.value(QStringLiteral("start")).toString();
    const QJsonValue endValue = listing.value(QStringLiteral("end"));
    const std::optional<qint64> endNumber = GuideTime::unixSeconds(endValue);
    QString endText = endNumber ? listing.value(QStringLiteral("stop")).toString() : endValue.toString();

    Times t;
    t.startShown = readText(startText, offset);
    t.endShown = readText(endText, offset);
    t.start = GuideTime::unixSeconds(listing.value(QStringLiteral("start_timestamp")));
    if (!t.start && t.startShown.isValid())
        t.start = t.startShown.toSecsSinceEpoch();
    t.end = GuideTime::unixSeconds(listing.value(QStringLiteral("stop_timestamp")));
    if (!t.end)
        t.end = endNumber;
    if (!t.end && t.endShown.isValid())
        t.end = t.endShown.toSecsSinceEpoch();
    // An end known only as a Unix time is shown in the server's time when the offset is known.
    if (!t.endShown.isValid() && t.end)
        t.endShown = offset ? QDateTime::fromSecsSinceEpoch(*t.end, Qt::OffsetFromUTC, *offset)
                            : QDateTime::fromSecsSinceEpoch(*t.end);
    return t;
}

QString clock(const QDateTime &time) {
    return time.toString(QStringLiteral("HH:mm"));
}

} // namespace

CatchUpController::CatchUpController(QObject *parent)
    : CatchUpController(ControllerServices<CatchUpController>::get(), parent) {}

CatchUpController::CatchUpController(const Services &services, QObject *parent)
    : QObject(parent)
    , m_router(services.router)
    , m_repository(services.repository) {}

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
    const int generation = ++m_generation;
    m_isLoading = true;
    m_error.reset();
    emit changed();
    IptvRepository *repository = m_repository;
    QVariantList rows;
    std::optional<QString> failure;
    try {
        if (!repository)
            throw AppError(QStringLiteral("No repository"));
        const QJsonObject reply = co_await repository->getFullEpg(QString::number(m_streamId));
        rows = buildListings(reply, QDateTime::currentDateTime());
    } catch (const std::exception &error) {
        failure = Redaction::redact(QString::fromUtf8(error.what()));
        qWarning().noquote() << "CatchUpController loadCatchUp error:" << *failure;
    }
    // Dropped when the dialog has closed, or a newer load (Retry) has started since.
    if (!self || generation != m_generation)
        co_return;
    m_listings = failure ? QVariantList() : rows;
    m_error = failure;
    m_isLoading = false;
    emit changed();
}

QVariantList CatchUpController::buildListings(const QJsonObject &reply, const QDateTime &now) {
    const QJsonValue listingsValue = reply.value(QStringLiteral("epg_listings"));
    if (!listingsValue.isUndefined() && !listingsValue.isNull() && !listingsValue.isArray())
        throw TypeError(QStringLiteral("epg_listings is not a list"));
    const qint64 nowSecs = now.toSecsSinceEpoch();

    struct Row {
        QString start;
        QVariantMap row;
    };
    QList<Row> kept;
    for (const QJsonValue &value : listingsValue.toArray()) {
        if (!value.isObject())
            throw TypeError(QStringLiteral("a programme is not an object"));
        const QJsonObject listing = value.toObject();
        const Times t = readTimes(listing);
        if (!t.end || *t.end >= nowSecs)
            continue; // not over yet, or no readable end
        const QString start = listing.value(QStringLiteral("start")).toString();
        const int minutes = t.start ? int((*t.end - *t.start) / 60) : kDefaultMinutes;
        QVariantMap row;
        row.insert(QStringLiteral("title"), decodeTitle(listing.value(QStringLiteral("title")).toString()));
        row.insert(QStringLiteral("start"), start);
        row.insert(QStringLiteral("durationMinutes"), t.start && minutes > 0 ? minutes : kDefaultMinutes);
        row.insert(QStringLiteral("date"),
                   t.startShown.isValid() ? t.startShown.toString(QStringLiteral("dd/MM")) : QString());
        row.insert(QStringLiteral("span"),
                   t.startShown.isValid() && t.endShown.isValid()
                       ? clock(t.startShown) + QStringLiteral(" \u2014 ") + clock(t.endShown)
                       : QString());
        kept.append(Row{start, row});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Row &a, const Row &b) { return a.start > b.start; });
    QVariantList rows;
    for (int i = 0; i < kept.size() && i < kMaxListings; ++i)
        rows.append(kept[i].row);
    return rows;
}

QString CatchUpController::decodeTitle(const QString &title) {
    if (title.isEmpty())
        return QStringLiteral("Unknown");
    return GuideTime::title(title);
}

QString CatchUpController::timeshiftStart(const QString &startText) {
    const QDateTime start = GuideTime::parse(startText, std::nullopt);
    if (!start.isValid())
        return startText;
    return start.toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
}

QString CatchUpController::recordingUrl(int index) const {
    if (!m_repository || index < 0 || index >= m_listings.size())
        return {};
    const QVariantMap row = m_listings.at(index).toMap();
    return m_repository->getTimeshiftUrl(m_streamId,
                                         timeshiftStart(row.value(QStringLiteral("start")).toString()),
                                         row.value(QStringLiteral("durationMinutes")).toInt());
}

void CatchUpController::openPlayer(int index) {
    const QString url = recordingUrl(index);
    if (url.isEmpty())
        return;
    const QVariantMap row = m_listings.at(index).toMap();
    const QString title = row.value(QStringLiteral("title")).toString();
    if (!m_router)
        return;
    m_router->navigate(AppRouter::Operation::Push, QStringLiteral("/player"),
                       QVariantMap{{QStringLiteral("url"), url},
                                   {QStringLiteral("title"), title},
                                   {QStringLiteral("backRoute"), QStringLiteral("/live")}});
}
