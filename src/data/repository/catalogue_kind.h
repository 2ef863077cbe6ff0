#pragma once

#include "data/local/app_settings.h"
#include "data/local/catalogue_rows.h"
#include "data/local/iptv_cache_db.h"
#include "data/models/live_channel_model.h"
#include "data/models/series_model.h"
#include "data/models/vod_item_model.h"
#include "data/remote/xtream_api_service.h"

#include <functional>

// What differs between the three catalogues (live channels, movies, series) where the repository
// treats them alike: the server's calls, the cache's table and calls, and the "whole list cached"
// flag. The repository's rules are written once over these; each entry is called through
// std::invoke with the service, the cache or the settings first.
template <typename Record> struct CatalogueKind;

template <> struct CatalogueKind<LiveChannelModel> {
    static constexpr const char *categoryType = "live";
    static constexpr CatalogueRows::Table table = CatalogueRows::Table::LiveChannels;
    static constexpr auto fetchCategories = &XtreamApiService::getLiveCategories;
    static constexpr auto fetchPieces = &XtreamApiService::getLiveStreamPieces;
    static constexpr auto allCached = &AppSettings::allLiveCached;
    static constexpr auto setAllCached = &AppSettings::setAllLiveCached;
    // Live channels are also fetched and kept one category at a time; these are the whole list.
    static constexpr auto fetchAll = [](XtreamApiService &api, Account account) {
        return api.getLiveStreams(std::move(account), std::nullopt);
    };
    static constexpr auto cachedAll = [](IptvCacheDb &cache) { return cache.getLiveChannels(); };
    static constexpr auto save = [](IptvCacheDb &cache, QList<LiveChannelModel> all) {
        return cache.saveLiveChannels(std::move(all));
    };
    static constexpr auto search = &IptvCacheDb::searchLiveChannels;
    static constexpr const char *tableName = "live_channels";
};

template <> struct CatalogueKind<VodItemModel> {
    static constexpr const char *categoryType = "vod";
    static constexpr CatalogueRows::Table table = CatalogueRows::Table::VodItems;
    static constexpr auto fetchCategories = &XtreamApiService::getVodCategories;
    static constexpr auto fetchPieces = &XtreamApiService::getVodStreamPieces;
    static constexpr auto allCached = &AppSettings::allVodCached;
    static constexpr auto setAllCached = &AppSettings::setAllVodCached;
    static constexpr auto fetchAll = &XtreamApiService::getVodStreams;
    static constexpr auto cachedAll = &IptvCacheDb::getVodItems;
    static constexpr auto save = &IptvCacheDb::saveVodItems;
    static constexpr auto search = &IptvCacheDb::searchVodItems;
    static constexpr const char *tableName = "vod_items";
    static constexpr auto page = &IptvCacheDb::getVodItemsPaginated;
    static constexpr auto count = &IptvCacheDb::getVodItemCount;
};

template <> struct CatalogueKind<SeriesModel> {
    static constexpr const char *categoryType = "series";
    static constexpr CatalogueRows::Table table = CatalogueRows::Table::SeriesItems;
    static constexpr auto fetchCategories = &XtreamApiService::getSeriesCategories;
    static constexpr auto fetchPieces = &XtreamApiService::getSeriesPieces;
    static constexpr auto allCached = &AppSettings::allSeriesCached;
    static constexpr auto setAllCached = &AppSettings::setAllSeriesCached;
    static constexpr auto fetchAll = &XtreamApiService::getSeries;
    static constexpr auto cachedAll = &IptvCacheDb::getSeriesItems;
    static constexpr auto save = &IptvCacheDb::saveSeriesItems;
    static constexpr auto search = &IptvCacheDb::searchSeriesItems;
    static constexpr const char *tableName = "series_items";
    static constexpr auto page = &IptvCacheDb::getSeriesItemsPaginated;
    static constexpr auto count = &IptvCacheDb::getSeriesItemCount;
};
