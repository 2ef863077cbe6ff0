#include "core/constants/api_constants.h"

namespace ApiConstants {
namespace {
QString base(const QString &server, const QString &username, const QString &password) {
    return server + QStringLiteral("/player_api.php") + QStringLiteral("?username=") + username +
           QStringLiteral("&password=") + password;
}
QString streamBase(const QString &server, const char *kind, const QString &username,
                   const QString &password) {
    return server + QLatin1Char('/') + QLatin1String(kind) + QLatin1Char('/') + username + QLatin1Char('/') +
           password + QLatin1Char('/');
}
} // namespace

QString authUrl(const QString &server, const QString &username, const QString &password) {
    return base(server, username, password);
}

QString actionUrl(const QString &server, const QString &username, const QString &password,
                  const QString &action) {
    return base(server, username, password) + QStringLiteral("&action=") + action;
}

QString categoryActionUrl(const QString &server, const QString &username, const QString &password,
                          const QString &categoryId) {
    return base(server, username, password) + QStringLiteral("&action=get_live_streams&category_id=") +
           categoryId;
}

QString epgUrl(const QString &server, const QString &username, const QString &password,
               const QString &streamId) {
    return base(server, username, password) + QStringLiteral("&action=get_short_epg&stream_id=") + streamId +
           QStringLiteral("&limit=2");
}

QString fullEpgUrl(const QString &server, const QString &username, const QString &password,
                   const QString &streamId) {
    return base(server, username, password) + QStringLiteral("&action=get_simple_data_table&stream_id=") +
           streamId;
}

QString vodInfoUrl(const QString &server, const QString &username, const QString &password,
                   const QString &vodId) {
    return base(server, username, password) + QStringLiteral("&action=get_vod_info&vod_id=") + vodId;
}

QString seriesInfoUrl(const QString &server, const QString &username, const QString &password,
                      const QString &seriesId) {
    return base(server, username, password) + QStringLiteral("&action=get_series_info&series_id=") + seriesId;
}

QString liveStreamUrl(const QString &server, const QString &username, const QString &password,
                      const QString &streamId) {
    return streamBase(server, "live", username, password) + streamId + QStringLiteral(".m3u8");
}

QString movieStreamUrl(const QString &server, const QString &username, const QString &password,
                       const QString &streamId, const QString &extension) {
    return streamBase(server, "movie", username, password) + streamId + QLatin1Char('.') + extension;
}

QString seriesStreamUrl(const QString &server, const QString &username, const QString &password,
                        const QString &episodeId, const QString &extension) {
    return streamBase(server, "series", username, password) + episodeId + QLatin1Char('.') + extension;
}

QString timeshiftUrl(const QString &server, const QString &username, const QString &password,
                     const QString &streamId, const QString &start, int durationMinutes) {
    return streamBase(server, "timeshift", username, password) + QString::number(durationMinutes) +
           QLatin1Char('/') + start + QLatin1Char('/') + streamId + QStringLiteral(".ts");
}

} // namespace ApiConstants
