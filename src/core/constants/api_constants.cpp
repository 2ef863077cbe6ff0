#include "core/constants/api_constants.h"

#include <QUrl>

namespace ApiConstants {
namespace {
QString base(const QString &server, const QString &username, const QString &password) {
    return server + QStringLiteral("/player_api.php") + QStringLiteral("?username=") + encoded(username) +
           QStringLiteral("&password=") + encoded(password);
}
} // namespace

QString encoded(const QString &value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString streamBase(const QString &server, QStringView kind, const QString &username,
                   const QString &password) {
    return server + QLatin1Char('/') + kind.toString() + QLatin1Char('/') + encoded(username) +
           QLatin1Char('/') + encoded(password) + QLatin1Char('/');
}

QString authUrl(const QString &server, const QString &username, const QString &password) {
    return base(server, username, password);
}

QString actionUrl(const QString &server, const QString &username, const QString &password,
                  const QString &action) {
    return base(server, username, password) + QStringLiteral("&action=") + encoded(action);
}

QString categoryActionUrl(const QString &server, const QString &username, const QString &password,
                          const QString &categoryId) {
    return base(server, username, password) + QStringLiteral("&action=get_live_streams&category_id=") +
           encoded(categoryId);
}

QString epgUrl(const QString &server, const QString &username, const QString &password,
               const QString &streamId) {
    return base(server, username, password) + QStringLiteral("&action=get_short_epg&stream_id=") +
           encoded(streamId) + QStringLiteral("&limit=2");
}

QString fullEpgUrl(const QString &server, const QString &username, const QString &password,
                   const QString &streamId) {
    return base(server, username, password) + QStringLiteral("&action=get_simple_data_table&stream_id=") +
           encoded(streamId);
}

QString vodInfoUrl(const QString &server, const QString &username, const QString &password,
                   const QString &vodId) {
    return base(server, username, password) + QStringLiteral("&action=get_vod_info&vod_id=") + encoded(vodId);
}

QString seriesInfoUrl(const QString &server, const QString &username, const QString &password,
                      const QString &seriesId) {
    return base(server, username, password) + QStringLiteral("&action=get_series_info&series_id=") +
           encoded(seriesId);
}

QString liveStreamUrl(const QString &server, const QString &username, const QString &password,
                      const QString &streamId) {
    return streamBase(server, u"live", username, password) + encoded(streamId) + QStringLiteral(".m3u8");
}

QString movieStreamUrl(const QString &server, const QString &username, const QString &password,
                       const QString &streamId, const QString &extension) {
    return streamBase(server, u"movie", username, password) + encoded(streamId) + QLatin1Char('.') +
           encoded(extension);
}

QString seriesStreamUrl(const QString &server, const QString &username, const QString &password,
                        const QString &episodeId, const QString &extension) {
    return streamBase(server, u"series", username, password) + encoded(episodeId) + QLatin1Char('.') +
           encoded(extension);
}

QString timeshiftUrl(const QString &server, const QString &username, const QString &password,
                     const QString &streamId, const QString &start, int durationMinutes) {
    return streamBase(server, u"timeshift", username, password) + QString::number(durationMinutes) +
           QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(start, ":")) + QLatin1Char('/') +
           encoded(streamId) + QStringLiteral(".ts");
}

} // namespace ApiConstants
