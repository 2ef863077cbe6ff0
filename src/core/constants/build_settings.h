#pragma once

#include <QString>

// Endpoints that are not the user's own: build settings, each overridable at run time by the
// environment variable of the same name.
namespace BuildSettings {
QString accountServiceUrl(); // VELOMAR_ACCOUNT_SERVICE_URL
QString metadataProxyUrl();  // VELOMAR_METADATA_PROXY_URL, ends in "/tmdb"
QString tmdbImageUrl();      // VELOMAR_TMDB_IMAGE_URL
QString youtubeWatchUrl();   // VELOMAR_YOUTUBE_WATCH_URL
} // namespace BuildSettings
