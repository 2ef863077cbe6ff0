#include "data/repository/iptv_repository_impl.h"

#include "core/constants/api_constants.h"
#include "core/utils/stream_address.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/preferences_helper.h"
#include "data/remote/xtream_api_service.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>
#include <exception>

namespace {

template <typename T> QList<T> page(const QList<T> &all, int limit, int offset) {
    if (offset < 0)
        offset = 0;
    if (offset >= all.size() || limit <= 0)
        return {};
    return all.mid(offset, limit);
}

template <typename T>
QList<T> inCategories(const QList<T> &all, const std::optional<QStringList> &categoryIds) {
    if (!categoryIds || categoryIds->isEmpty())
        return all;
    QList<T> out;
    for (const T &record : all) {
        if (record.categoryId && categoryIds->contains(*record.categoryId))
            out.append(record);
    }
    return out;
}

// Series always carry a category ("" when the server sent none).
QList<SeriesModel> inCategories(const QList<SeriesModel> &all,
                                const std::optional<QStringList> &categoryIds) {
    if (!categoryIds || categoryIds->isEmpty())
        return all;
    QList<SeriesModel> out;
    for (const SeriesModel &record : all) {
        if (categoryIds->contains(record.categoryId))
            out.append(record);
    }
    return out;
}

template <typename T>
QList<T> nameContains(const QList<T> &all, const QString &query, int limit, int offset) {
    const QString needle = query.toLower();
    QList<T> hits;
    for (const T &record : all) {
        if (record.name.toLower().contains(needle))
            hits.append(record);
    }
    return page(hits, limit, offset);
}

} // namespace

IptvRepositoryImpl::IptvRepositoryImpl(XtreamApiService &api, PreferencesHelper &prefs, IptvCacheDb &cache)
    : m_api(api)
    , m_prefs(prefs)
    , m_cache(cache) {}

IptvRepositoryImpl::Account IptvRepositoryImpl::account() const {
    return {m_prefs.serverUrl().value_or(QString()), m_prefs.username().value_or(QString()),
            m_prefs.password().value_or(QString())};
}

namespace {

// Not awaited: reads and saves that follow queue behind the clear in the cache itself.
QCoro::Task<> clearInBackground(IptvCacheDb &cache) {
    try {
        co_await cache.clearAll();
    } catch (const std::exception &e) {
        qWarning().noquote() << "IptvRepository: emptying the cache failed:" << QString::fromUtf8(e.what());
    }
}

} // namespace

// A cache filled for another server or user would page one provider's catalogue and build its
// addresses with another's account, which play nothing; flags left by a cache file that has since
// been replaced would claim lists that are not there.
void IptvRepositoryImpl::claimCache() {
    if (!m_cache.hasDatabase())
        return;
    const Account a = account();
    const QString owner = a.server + u'\n' + a.username;
    const bool fresh = m_cache.takeCreatedFresh();
    if (!fresh && m_prefs.cacheAccount() == owner)
        return;
    m_prefs.resetCatalogueState(owner);
    clearInBackground(m_cache);
}

QString IptvRepositoryImpl::normalizeQuery(const QString &query) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return query.trimmed().replace(whitespace, QStringLiteral(" "));
}

// --- categories ---

QCoro::Task<QList<CategoryModel>> IptvRepositoryImpl::getLiveCategories() {
    claimCache();
    QList<CategoryModel> cached = co_await m_cache.getCategories(QStringLiteral("live"));
    if (!cached.isEmpty())
        co_return cached;
    const Account a = account();
    QList<CategoryModel> fresh = co_await m_api.getLiveCategories(a.server, a.username, a.password);
    co_await m_cache.saveCategories(QStringLiteral("live"), fresh);
    co_return fresh;
}

QCoro::Task<QList<CategoryModel>> IptvRepositoryImpl::getVodCategories() {
    claimCache();
    QList<CategoryModel> cached = co_await m_cache.getCategories(QStringLiteral("vod"));
    if (!cached.isEmpty())
        co_return cached;
    const Account a = account();
    QList<CategoryModel> fresh = co_await m_api.getVodCategories(a.server, a.username, a.password);
    co_await m_cache.saveCategories(QStringLiteral("vod"), fresh);
    co_return fresh;
}

QCoro::Task<QList<CategoryModel>> IptvRepositoryImpl::getSeriesCategories() {
    claimCache();
    QList<CategoryModel> cached = co_await m_cache.getCategories(QStringLiteral("series"));
    if (!cached.isEmpty())
        co_return cached;
    const Account a = account();
    QList<CategoryModel> fresh = co_await m_api.getSeriesCategories(a.server, a.username, a.password);
    co_await m_cache.saveCategories(QStringLiteral("series"), fresh);
    co_return fresh;
}

// --- live channels ---

QCoro::Task<QList<LiveChannelModel>> IptvRepositoryImpl::getLiveStreams(std::optional<QString> categoryId) {
    claimCache();
    QList<LiveChannelModel> cached = co_await m_cache.getLiveChannels(categoryId);
    if (!cached.isEmpty())
        co_return cached;
    const Account a = account();
    QList<LiveChannelModel> fresh =
        co_await m_api.getLiveStreams(a.server, a.username, a.password, categoryId);
    co_await m_cache.saveLiveChannels(fresh, categoryId);
    co_return fresh;
}

QCoro::Task<QList<LiveChannelModel>>
IptvRepositoryImpl::getLiveStreamsPaginated(int limit, int offset, std::optional<QString> categoryId) {
    claimCache();
    if (m_cache.hasDatabase())
        co_return co_await m_cache.getLiveChannelsPaginated(categoryId, limit, offset);
    co_return page(co_await getLiveStreams(categoryId), limit, offset);
}

QCoro::Task<int> IptvRepositoryImpl::getLiveChannelCount() {
    claimCache();
    if (m_cache.hasDatabase())
        co_return co_await m_cache.getLiveChannelCount();
    co_return int((co_await getLiveStreams()).size());
}

QCoro::Task<> IptvRepositoryImpl::ensureLiveChannelsCached() {
    claimCache();
    if (!m_cache.hasDatabase() || m_prefs.allLiveCached())
        co_return;
    const Account a = account();
    QList<LiveChannelModel> all = co_await m_api.getLiveStreams(a.server, a.username, a.password);
    co_await m_cache.saveLiveChannels(std::move(all));
    m_prefs.setAllLiveCached();
}

// --- movies ---

QCoro::Task<QList<VodItemModel>> IptvRepositoryImpl::getVodStreams() {
    claimCache();
    QList<VodItemModel> cached = co_await m_cache.getVodItems();
    if (!cached.isEmpty())
        co_return cached;
    const Account a = account();
    QList<VodItemModel> fresh = co_await m_api.getVodStreams(a.server, a.username, a.password);
    co_await m_cache.saveVodItems(fresh);
    co_return fresh;
}

QCoro::Task<QList<VodItemModel>>
IptvRepositoryImpl::getVodStreamsPaginated(int limit, int offset, std::optional<QString> orderBy,
                                           std::optional<QStringList> categoryIds) {
    claimCache();
    if (m_cache.hasDatabase())
        co_return co_await m_cache.getVodItemsPaginated(categoryIds, limit, offset, orderBy);
    co_return page(inCategories(co_await getVodStreams(), categoryIds), limit, offset);
}

QCoro::Task<int> IptvRepositoryImpl::getVodStreamCount(std::optional<QStringList> categoryIds) {
    claimCache();
    if (m_cache.hasDatabase())
        co_return co_await m_cache.getVodItemCount(categoryIds);
    co_return int(inCategories(co_await getVodStreams(), categoryIds).size());
}

QCoro::Task<> IptvRepositoryImpl::ensureVodStreamsCached() {
    claimCache();
    if (!m_cache.hasDatabase() || m_prefs.allVodCached())
        co_return;
    const Account a = account();
    QList<VodItemModel> all = co_await m_api.getVodStreams(a.server, a.username, a.password);
    co_await m_cache.saveVodItems(std::move(all));
    m_prefs.setAllVodCached();
}

// --- series ---

QCoro::Task<QList<SeriesModel>> IptvRepositoryImpl::getSeries() {
    claimCache();
    QList<SeriesModel> cached = co_await m_cache.getSeriesItems();
    if (!cached.isEmpty())
        co_return cached;
    const Account a = account();
    QList<SeriesModel> fresh = co_await m_api.getSeries(a.server, a.username, a.password);
    co_await m_cache.saveSeriesItems(fresh);
    co_return fresh;
}

QCoro::Task<QList<SeriesModel>>
IptvRepositoryImpl::getSeriesPaginated(int limit, int offset, std::optional<QString> orderBy,
                                       std::optional<QStringList> categoryIds) {
    claimCache();
    if (m_cache.hasDatabase())
        co_return co_await m_cache.getSeriesItemsPaginated(categoryIds, limit, offset, orderBy);
    co_return page(inCategories(co_await getSeries(), categoryIds), limit, offset);
}

QCoro::Task<int> IptvRepositoryImpl::getSeriesCount(std::optional<QStringList> categoryIds) {
    claimCache();
    if (m_cache.hasDatabase())
        co_return co_await m_cache.getSeriesItemCount(categoryIds);
    co_return int(inCategories(co_await getSeries(), categoryIds).size());
}

QCoro::Task<> IptvRepositoryImpl::ensureSeriesCached() {
    claimCache();
    if (!m_cache.hasDatabase() || m_prefs.allSeriesCached())
        co_return;
    const Account a = account();
    QList<SeriesModel> all = co_await m_api.getSeries(a.server, a.username, a.password);
    co_await m_cache.saveSeriesItems(std::move(all));
    m_prefs.setAllSeriesCached();
}

// --- search ---

QCoro::Task<QList<LiveChannelModel>> IptvRepositoryImpl::searchLiveChannels(QString query, int limit,
                                                                            int offset) {
    claimCache();
    const QString q = normalizeQuery(query);
    if (m_cache.hasDatabase())
        co_return co_await m_cache.searchLiveChannels(q, limit, offset);
    co_return nameContains(co_await getLiveStreams(), q, limit, offset);
}

QCoro::Task<QList<VodItemModel>> IptvRepositoryImpl::searchVodStreams(QString query, int limit, int offset) {
    claimCache();
    const QString q = normalizeQuery(query);
    if (m_cache.hasDatabase())
        co_return co_await m_cache.searchVodItems(q, limit, offset);
    co_return nameContains(co_await getVodStreams(), q, limit, offset);
}

QCoro::Task<QList<SeriesModel>> IptvRepositoryImpl::searchSeries(QString query, int limit, int offset) {
    claimCache();
    const QString q = normalizeQuery(query);
    if (m_cache.hasDatabase())
        co_return co_await m_cache.searchSeriesItems(q, limit, offset);
    co_return nameContains(co_await getSeries(), q, limit, offset);
}

// --- details and guides ---

QCoro::Task<QJsonObject> IptvRepositoryImpl::getVodInfo(QString vodId) {
    const Account a = account();
    co_return co_await m_api.getVodInfo(a.server, a.username, a.password, vodId);
}

QCoro::Task<QJsonObject> IptvRepositoryImpl::getSeriesInfo(QString seriesId) {
    const Account a = account();
    co_return co_await m_api.getSeriesInfo(a.server, a.username, a.password, seriesId);
}

QCoro::Task<QJsonObject> IptvRepositoryImpl::getEpg(QString streamId) {
    const Account a = account();
    co_return co_await m_api.getShortEpg(a.server, a.username, a.password, streamId);
}

QCoro::Task<QJsonObject> IptvRepositoryImpl::getFullEpg(QString streamId) {
    const Account a = account();
    co_return co_await m_api.getFullEpg(a.server, a.username, a.password, streamId);
}

// --- stream addresses ---

QString IptvRepositoryImpl::getLiveStreamUrl(qint64 streamId) const {
    const Account a = account();
    return ApiConstants::liveStreamUrl(a.server, a.username, a.password, QString::number(streamId));
}

QString IptvRepositoryImpl::getMovieStreamUrl(qint64 streamId, const QString &extension) const {
    const Account a = account();
    return ApiConstants::movieStreamUrl(a.server, a.username, a.password, QString::number(streamId),
                                        extension);
}

QString IptvRepositoryImpl::getSeriesStreamUrl(qint64 episodeId, const QString &extension) const {
    const Account a = account();
    return ApiConstants::seriesStreamUrl(a.server, a.username, a.password, QString::number(episodeId),
                                         extension);
}

QString IptvRepositoryImpl::getTimeshiftUrl(qint64 streamId, const QString &start,
                                            int durationMinutes) const {
    const Account a = account();
    return ApiConstants::timeshiftUrl(a.server, a.username, a.password, QString::number(streamId), start,
                                      durationMinutes);
}

QString IptvRepositoryImpl::playableStreamUrl(const QString &stored) const {
    const Account a = account();
    return StreamAddress::forAccount(stored, a.server, a.username, a.password);
}

// --- full refresh ---

namespace {

// Decoding workers build the rows as they go, so decoding and row building share the cores.
template <typename Record> RecordPieceSink<Record> into(const std::shared_ptr<CatalogueRows> &rows) {
    return [rows](qsizetype firstIndex, QList<Record> &&records) { rows->add(firstIndex, records); };
}

} // namespace

QCoro::Task<> IptvRepositoryImpl::refreshAllData() {
    claimCache();
    // Silent by contract: the first failure ends the refresh, what was saved stays saved.
    //
    // Each list is decoded straight into table rows, and saved on the database thread while the next
    // one downloads and decodes. The steps still end in their order: a list's flag is set once its
    // save has finished, and a failure of the next download counts only after that. A list that fails
    // to download or decode leaves its table as it was.
    using Table = CatalogueRows::Table;
    try {
        Account a = account();
        co_await m_cache.saveCategories(QStringLiteral("live"),
                                        co_await m_api.getLiveCategories(a.server, a.username, a.password));
        a = account();
        co_await m_cache.saveCategories(QStringLiteral("vod"),
                                        co_await m_api.getVodCategories(a.server, a.username, a.password));
        a = account();
        co_await m_cache.saveCategories(QStringLiteral("series"),
                                        co_await m_api.getSeriesCategories(a.server, a.username, a.password));

        a = account();
        const auto channels = std::make_shared<CatalogueRows>(Table::LiveChannels);
        co_await m_api.getLiveStreamPieces(a.server, a.username, a.password,
                                           into<LiveChannelModel>(channels));
        QCoro::Task<> liveSave = m_cache.saveRows(channels);
        std::exception_ptr failure;
        const auto movies = std::make_shared<CatalogueRows>(Table::VodItems);
        try {
            a = account();
            co_await m_api.getVodStreamPieces(a.server, a.username, a.password, into<VodItemModel>(movies));
        } catch (...) {
            failure = std::current_exception();
        }
        co_await liveSave;
        m_prefs.setAllLiveCached();
        if (failure)
            std::rethrow_exception(failure);

        QCoro::Task<> vodSave = m_cache.saveRows(movies);
        const auto series = std::make_shared<CatalogueRows>(Table::SeriesItems);
        try {
            a = account();
            co_await m_api.getSeriesPieces(a.server, a.username, a.password, into<SeriesModel>(series));
        } catch (...) {
            failure = std::current_exception();
        }
        co_await vodSave;
        m_prefs.setAllVodCached();
        if (failure)
            std::rethrow_exception(failure);

        co_await m_cache.saveRows(series);
        m_prefs.setAllSeriesCached();
        m_prefs.setLastDataUpdateMs(QDateTime::currentMSecsSinceEpoch());
    } catch (...) {
    }
}
