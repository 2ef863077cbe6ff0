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
    const qint64 nowSecs = now.toSecsSinceEpoch();
    struct Row {
        QString start;
        QVariantMap row;
    };
    QList<Row> kept;
    for (const GuideTime::Listing &listing : GuideTime::readListings(reply)) {
        if (!listing.end || *listing.end >= nowSecs)
            continue; // not over yet, or no readable end
        const int minutes = listing.start ? int((*listing.end - *listing.start) / 60) : kDefaultMinutes;
        QVariantMap row;
        row.insert(QStringLiteral("title"), decodeTitle(listing.title));
        row.insert(QStringLiteral("start"), listing.startText);
        row.insert(QStringLiteral("durationMinutes"),
                   listing.start && minutes > 0 ? minutes : kDefaultMinutes);
        row.insert(QStringLiteral("date"), listing.startShown.isValid()
                                               ? listing.startShown.toString(QStringLiteral("dd/MM"))
                                               : QString());
        row.insert(QStringLiteral("span"),
                   listing.startShown.isValid() && listing.endShown.isValid()
                       ? clock(listing.startShown) + QStringLiteral(" \u2014 ") + clock(listing.endShown)
                       : QString());
        kept.append(Row{listing.startText, row});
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
