/*
 * Looks up each endpoint in the environment on every call, with the value compiled in as the
 * fallback.
 */
#include "core/constants/build_settings.h"

#include <QtGlobal>

namespace {
QString fromEnv(const char *name, const char *fallback) {
    const QString value = qEnvironmentVariable(name);
    // An unset variable and one set to nothing both read as empty, so an empty value cannot blank
    // out an endpoint.
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}
} // namespace

namespace BuildSettings {
QString accountServiceUrl() {
    return fromEnv("VELOMAR_ACCOUNT_SERVICE_URL", VELOMAR_DEFAULT_ACCOUNT_SERVICE_URL);
}
QString metadataProxyUrl() {
    return fromEnv("VELOMAR_METADATA_PROXY_URL", VELOMAR_DEFAULT_METADATA_PROXY_URL);
}
QString tmdbImageUrl() {
    return fromEnv("VELOMAR_TMDB_IMAGE_URL", VELOMAR_DEFAULT_TMDB_IMAGE_URL);
}
QString youtubeWatchUrl() {
    return fromEnv("VELOMAR_YOUTUBE_WATCH_URL", VELOMAR_DEFAULT_YOUTUBE_WATCH_URL);
}
} // namespace BuildSettings
