#pragma once

#include "data/models/category_model.h"
#include "data/models/live_channel_model.h"
#include "data/models/series_model.h"
#include "data/models/vod_item_model.h"
#include "data/models/xmltv_reader.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

// How far a full refresh has got: `done` of `total` steps, and the list the next step works on
// ("categories", "live", "movies" or "series"; empty once all are done).
struct RefreshProgress {
    int done = 0;
    int total = 0;
    QString list;
    // In the last report: the lists ("live", "movies", "series") that the provider answered with no
    // record at all for an account it still serves; their tables are empty now.
    QStringList emptyLists;
};

// The one door through which state holders and screens reach the provider's catalogue: cache
// first, server otherwise; details and guides always from the server; stream addresses for the
// current account.
class IptvRepository {
public:
    virtual ~IptvRepository() = default;

    virtual QCoro::Task<QList<CategoryModel>> getLiveCategories() = 0;
    virtual QCoro::Task<QList<CategoryModel>> getVodCategories() = 0;
    virtual QCoro::Task<QList<CategoryModel>> getSeriesCategories() = 0;

    virtual QCoro::Task<QList<LiveChannelModel>>
    getLiveStreams(std::optional<QString> categoryId = std::nullopt) = 0;
    virtual QCoro::Task<QList<LiveChannelModel>>
    getLiveStreamsPaginated(int limit, int offset, std::optional<QString> categoryId = std::nullopt) = 0;
    // The channels of these ids, in the order given: from the cache, filled first when it is not;
    // an id the provider no longer lists is left out.
    virtual QCoro::Task<QList<LiveChannelModel>> getLiveChannelsByIds(QList<qint64> streamIds) = 0;
    virtual QCoro::Task<int> getLiveChannelCount() = 0;
    virtual QCoro::Task<> ensureLiveChannelsCached() = 0;

    virtual QCoro::Task<QList<VodItemModel>> getVodStreams() = 0;
    virtual QCoro::Task<QList<VodItemModel>>
    getVodStreamsPaginated(int limit, int offset, std::optional<QString> orderBy,
                           std::optional<QStringList> categoryIds = std::nullopt) = 0;
    virtual QCoro::Task<int> getVodStreamCount(std::optional<QStringList> categoryIds = std::nullopt) = 0;
    virtual QCoro::Task<> ensureVodStreamsCached() = 0;
    // The movie as the cache holds it; none when it is not cached. Never asks the server.
    virtual QCoro::Task<std::optional<VodItemModel>> findCachedVodStream(qint64 streamId) = 0;

    virtual QCoro::Task<QList<SeriesModel>> getSeries() = 0;
    virtual QCoro::Task<QList<SeriesModel>>
    getSeriesPaginated(int limit, int offset, std::optional<QString> orderBy,
                       std::optional<QStringList> categoryIds = std::nullopt) = 0;
    virtual QCoro::Task<int> getSeriesCount(std::optional<QStringList> categoryIds = std::nullopt) = 0;
    virtual QCoro::Task<> ensureSeriesCached() = 0;

    virtual QCoro::Task<QList<LiveChannelModel>> searchLiveChannels(QString query, int limit,
                                                                    int offset = 0) = 0;
    virtual QCoro::Task<QList<VodItemModel>> searchVodStreams(QString query, int limit, int offset = 0) = 0;
    virtual QCoro::Task<QList<SeriesModel>> searchSeries(QString query, int limit, int offset = 0) = 0;
    // How many results the searches above find in all.
    enum class SearchKind { Live, Movies, Series };
    virtual QCoro::Task<int> countSearchResults(SearchKind kind, QString query) = 0;

    virtual QCoro::Task<QJsonObject> getVodInfo(QString vodId) = 0;
    virtual QCoro::Task<QJsonObject> getSeriesInfo(QString seriesId) = 0;
    virtual QCoro::Task<QJsonObject> getEpg(QString streamId) = 0;
    virtual QCoro::Task<QJsonObject> getFullEpg(QString streamId) = 0;

    virtual QString getLiveStreamUrl(qint64 streamId) const = 0;
    virtual QString getMovieStreamUrl(qint64 streamId, const QString &extension) const = 0;
    virtual QString getSeriesStreamUrl(qint64 episodeId, const QString &extension) const = 0;
    virtual QString getTimeshiftUrl(qint64 streamId, const QString &start, int durationMinutes) const = 0;
    // A stream address kept without credentials (watch history), made playable for the current
    // account (StreamAddress::forAccount).
    virtual QString playableStreamUrl(const QString &stored) const = 0;

    // Reloads the whole catalogue step by step. The first failure ends it and reaches the caller;
    // what was saved before it stays saved. onProgress hears each step as it begins.
    virtual QCoro::Task<> refreshAllData(std::function<void(const RefreshProgress &)> onProgress = {}) = 0;
    // Ends the refresh under way with HttpError (Cancelled) as soon as it can: the request in flight
    // is aborted, a table being replaced keeps its old rows, the lists already saved stay saved.
    virtual void cancelRefresh() = 0;

    // The provider's whole guide (XMLTV) read as it downloads into the cache, replacing the previous
    // one only when it was read to its end; a guide cut off or that is no guide leaves it and says so
    // in the result. Other failures (the network, a refusal) throw HttpError. cancelRefresh() ends it.
    // Titles in `language` are preferred where a programme has several.
    virtual QCoro::Task<GuideImport> importGuide(QString language) = 0;
    // The imported programmes of a guide channel (a stream's `epg_channel_id`) that overlap
    // [from, to), by start; none when the guide holds none.
    virtual QCoro::Task<QList<GuideProgramme>> guideProgrammes(QString channel, qint64 from, qint64 to) = 0;
    // When the guide was last imported whole (Unix seconds); none before the first import.
    virtual QCoro::Task<std::optional<qint64>> guideImportedAt() = 0;
};
