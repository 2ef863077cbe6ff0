#pragma once

#include "core/account/account.h"
#include "data/repository/iptv_repository.h"

#include <memory>

class CatalogueRows;
class IptvCacheDb;
class AppSettings;
class SavedAccounts;
class XtreamApiService;

class IptvRepositoryImpl : public IptvRepository {
public:
    IptvRepositoryImpl(XtreamApiService &api, SavedAccounts &accounts, AppSettings &settings,
                       IptvCacheDb &cache);

    // Trims the query and folds every run of white space into one space.
    static QString normalizeQuery(const QString &query);

    QCoro::Task<QList<CategoryModel>> getLiveCategories() override;
    QCoro::Task<QList<CategoryModel>> getVodCategories() override;
    QCoro::Task<QList<CategoryModel>> getSeriesCategories() override;

    QCoro::Task<QList<LiveChannelModel>>
    getLiveStreams(std::optional<QString> categoryId = std::nullopt) override;
    QCoro::Task<QList<LiveChannelModel>>
    getLiveStreamsPaginated(int limit, int offset, std::optional<QString> categoryId = std::nullopt) override;
    QCoro::Task<QList<LiveChannelModel>> getLiveChannelsByIds(QList<qint64> streamIds) override;
    QCoro::Task<int> getLiveChannelCount() override;
    QCoro::Task<> ensureLiveChannelsCached() override;

    QCoro::Task<QList<VodItemModel>> getVodStreams() override;
    QCoro::Task<QList<VodItemModel>>
    getVodStreamsPaginated(int limit, int offset, std::optional<QString> orderBy,
                           std::optional<QStringList> categoryIds = std::nullopt) override;
    QCoro::Task<int> getVodStreamCount(std::optional<QStringList> categoryIds = std::nullopt) override;
    QCoro::Task<> ensureVodStreamsCached() override;

    QCoro::Task<QList<SeriesModel>> getSeries() override;
    QCoro::Task<QList<SeriesModel>>
    getSeriesPaginated(int limit, int offset, std::optional<QString> orderBy,
                       std::optional<QStringList> categoryIds = std::nullopt) override;
    QCoro::Task<int> getSeriesCount(std::optional<QStringList> categoryIds = std::nullopt) override;
    QCoro::Task<> ensureSeriesCached() override;

    QCoro::Task<QList<LiveChannelModel>> searchLiveChannels(QString query, int limit,
                                                            int offset = 0) override;
    QCoro::Task<std::optional<VodItemModel>> findCachedVodStream(qint64 streamId) override;
    QCoro::Task<QList<VodItemModel>> searchVodStreams(QString query, int limit, int offset = 0) override;
    QCoro::Task<QList<SeriesModel>> searchSeries(QString query, int limit, int offset = 0) override;
    QCoro::Task<int> countSearchResults(SearchKind kind, QString query) override;

    QCoro::Task<QJsonObject> getVodInfo(QString vodId) override;
    QCoro::Task<QJsonObject> getSeriesInfo(QString seriesId) override;
    QCoro::Task<QJsonObject> getEpg(QString streamId) override;
    QCoro::Task<QJsonObject> getFullEpg(QString streamId) override;

    QString getLiveStreamUrl(qint64 streamId) const override;
    QString getMovieStreamUrl(qint64 streamId, const QString &extension) const override;
    QString getSeriesStreamUrl(qint64 episodeId, const QString &extension) const override;
    QString getTimeshiftUrl(qint64 streamId, const QString &start, int durationMinutes) const override;
    QString playableStreamUrl(const QString &stored) const override;

    QCoro::Task<> refreshAllData(std::function<void(const RefreshProgress &)> onProgress = {}) override;
    void cancelRefresh() override;
    QCoro::Task<GuideImport> importGuide(QString language) override;
    QCoro::Task<QList<GuideProgramme>> guideProgrammes(QString channel, qint64 from, qint64 to) override;
    QCoro::Task<std::optional<qint64>> guideImportedAt() override;

private:
    bool m_refreshCancelled = false;
    void throwIfCancelled() const;
    Account account() const; // read anew for every call: the user may switch accounts at any time
    // Before a table is replaced with an empty list: throws AccountRefusedError when the provider no
    // longer serves the account (panels answer an expired account's lists with []), so that the old
    // rows stay.
    QCoro::Task<> refuseEmptyListOfRefusedAccount();
    // Makes the cache the current account's before it is used: emptied, its flags cleared, when it
    // was filled for another server or user, or is a new file.
    void claimCache();

    // The same rules for the three catalogues; see CatalogueKind.
    template <typename Record> QCoro::Task<QList<CategoryModel>> categoriesOf();
    template <typename Record> QCoro::Task<QList<Record>> allOf();
    template <typename Record>
    QCoro::Task<QList<Record>> pageOf(int limit, int offset, std::optional<QString> orderBy,
                                      std::optional<QStringList> categoryIds);
    template <typename Record> QCoro::Task<int> countOf(std::optional<QStringList> categoryIds);
    template <typename Record> QCoro::Task<> ensureCached();
    template <typename Record> QCoro::Task<QList<Record>> search(QString query, int limit, int offset);
    template <typename Record> QCoro::Task<int> countMatches(QString query);
    template <typename Record> QCoro::Task<> refreshCategories();
    template <typename Record> QCoro::Task<> downloadInto(std::shared_ptr<CatalogueRows> rows);

    XtreamApiService &m_api;
    SavedAccounts &m_accounts;
    AppSettings &m_settings;
    IptvCacheDb &m_cache;
};
