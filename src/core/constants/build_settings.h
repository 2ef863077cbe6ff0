#pragma once

#include <QString>
#include <QtGlobal>

// Endpoints that are not the user's own: build settings, each overridable at run time by the
// environment variable of the same name.
namespace BuildSettings {
QString accountServiceUrl(); // VELOMAR_ACCOUNT_SERVICE_URL
QString metadataProxyUrl();  // VELOMAR_METADATA_PROXY_URL, ends in "/tmdb"
QString tmdbImageUrl();      // VELOMAR_TMDB_IMAGE_URL
QString youtubeWatchUrl();   // VELOMAR_YOUTUBE_WATCH_URL

// Limits of the HTTP client, fixed at build time (CMake cache variables of the same names).
inline constexpr qint64 httpMaxReplyBytes = qint64(VELOMAR_HTTP_MAX_REPLY_MIB) * 1024 * 1024;
inline constexpr int httpFullListDeadlineMs = VELOMAR_HTTP_FULL_LIST_DEADLINE_S * 1000;
inline constexpr int httpSmallReplyDeadlineMs = VELOMAR_HTTP_SMALL_REPLY_DEADLINE_S * 1000;
} // namespace BuildSettings
