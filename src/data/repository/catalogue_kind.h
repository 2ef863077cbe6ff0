#pragma once

#include "data/local/catalogue_rows.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/preferences_helper.h"
#include "data/models/live_channel_model.h"
#include "data/models/series_model.h"
#include "data/models/vod_item_model.h"
#include "data/remote/xtream_api_service.h"

// What differs between the three catalogues (live channels, movies, series) where the repository
// treats them alike: the server's calls, the cache's table and calls, and the "whole list cached"
// flag. The repository's rules are written once over these.
template <typename Record> struct CatalogueKind;

template <> struct CatalogueKind<LiveChannelModel> {
    static constexpr const char *categoryType = "live";
    static constexpr CatalogueRows::Table table = CatalogueRows::Table::LiveChannels;
    static constexpr auto fetchCategories = &XtreamApiService::getLiveCategories;
    static constexpr auto fetchPieces = &XtreamApiService::getLiveStreamPieces;
    static constexpr auto allCached = &PreferencesHelper::allLiveCached;
    static constexpr auto setAllCached = &PreferencesHelper::setAllLiveCached;
    static QCoro::Task<QList<LiveChannelModel>> fetchAll(XtreamApiService &api, QString server,
                                                         QString username, QString password) {
        return api.getLiveStreams(std::move(server), std::move(username), std::move(password), std::nullopt);
    }
    static QCoro::Task<QList<LiveChannelModel>> cachedAll(IptvCacheDb &cache) {
        return cache.getLiveChannels();
    }
    static QCoro::Task<> save(IptvCacheDb &cache, QList<LiveChannelModel> all) {
        return cache.saveLiveChannels(std::move(all));
    }
    static QCoro::Task<QList<LiveChannelModel>> search(IptvCacheDb &cache, QString query, int limit,
                                                       int offset) {
        return cache.searchLiveChannels(std::move(query), limit, offset);
    }
};

template <> struct CatalogueKind<VodItemModel> {
    static constexpr const char *categoryType = "vod";
    static constexpr CatalogueRows::Table table = CatalogueRows::Table::VodItems;
    static constexpr auto fetchCategories = &XtreamApiService::getVodCategories;
    static constexpr auto fetchPieces = &XtreamApiService::getVodStreamPieces;
    static constexpr auto allCached = &PreferencesHelper::allVodCached;
    static constexpr auto setAllCached = &PreferencesHelper::setAllVodCached;
    static QCoro::Task<QList<VodItemModel>> fetchAll(XtreamApiService &api, QString server, QString username,
                                                     QString password) {
        return api.getVodStreams(std::move(server), std::move(username), std::move(password));
    }
    static QCoro::Task<QList<VodItemModel>> cachedAll(IptvCacheDb &cache) { return cache.getVodItems(); }
    static QCoro::Task<> save(IptvCacheDb &cache, QList<VodItemModel> all) {
        return cache.saveVodItems(std::move(all));
    }
    static QCoro::Task<QList<VodItemModel>> search(IptvCacheDb &cache, QString query, int limit, int offset) {
        return cache.searchVodItems(std::move(query), limit, offset);
    }
    static QCoro::Task<QList<VodItemModel>> page(IptvCacheDb &cache, std::optional<QStringList> categoryIds,
                                                 int limit, int offset, std::optional<QString> orderBy) {
        return cache.getVodItemsPaginated(std::move(categoryIds), limit, offset, std::move(orderBy));
    }
    static QCoro::Task<int> count(IptvCacheDb &cache, std::optional<QStringList> categoryIds) {
        return cache.getVodItemCount(std::move(categoryIds));
    }
};

template <> struct CatalogueKind<SeriesModel> {
    static constexpr const char *categoryType = "series";
    static constexpr CatalogueRows::Table table = CatalogueRows::Table::SeriesItems;
    static constexpr auto fetchCategories = &XtreamApiService::getSeriesCategories;
    static constexpr auto fetchPieces = &XtreamApiService::getSeriesPieces;
    static constexpr auto allCached = &PreferencesHelper::allSeriesCached;
    static constexpr auto setAllCached = &PreferencesHelper::setAllSeriesCached;
    static QCoro::Task<QList<SeriesModel>> fetchAll(XtreamApiService &api, QString server, QString username,
                                                    QString password) {
        return api.getSeries(std::move(server), std::move(username), std::move(password));
    }
    static QCoro::Task<QList<SeriesModel>> cachedAll(IptvCacheDb &cache) { return cache.getSeriesItems(); }
    static QCoro::Task<> save(IptvCacheDb &cache, QList<SeriesModel> all) {
        return cache.saveSeriesItems(std::move(all));
    }
    static QCoro::Task<QList<SeriesModel>> search(IptvCacheDb &cache, QString query, int limit, int offset) {
        return cache.searchSeriesItems(std::move(query), limit, offset);
    }
    static QCoro::Task<QList<SeriesModel>> page(IptvCacheDb &cache, std::optional<QStringList> categoryIds,
                                                int limit, int offset, std::optional<QString> orderBy) {
        return cache.getSeriesItemsPaginated(std::move(categoryIds), limit, offset, std::move(orderBy));
    }
    static QCoro::Task<int> count(IptvCacheDb &cache, std::optional<QStringList> categoryIds) {
        return cache.getSeriesItemCount(std::move(categoryIds));
    }
};
