/*
 * Builds the server's addresses as plain strings and sends nothing. Queries start from base(),
 * which already carries "?" and the credentials, so further parameters are appended with "&".
 * Media addresses start from streamBase() and append path segments, while xmltvUrl() addresses
 * another script and writes its own query.
 */
#include "core/constants/api_constants.h"

#include <QUrl>

namespace ApiConstants {
namespace {
QString base(const Account &account) {
    return account.server + QStringLiteral("/player_api.php") + QStringLiteral("?username=") +
           encoded(account.username) + QStringLiteral("&password=") + encoded(account.password);
}
} // namespace

QString encoded(const QString &value) {
    // The encoded bytes are pure ASCII, so fromLatin1 loses nothing: "a&b c" becomes "a%26b%20c".
    // Pass raw values only, since "%" is encoded too and "%26" would turn into "%2526".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString streamBase(const Account &account, QStringView kind) {
    // The kind goes in unencoded, so it must be a plain path segment. With kind "live", user "u"
    // and password "p/1" the server address is followed by "/live/u/p%2F1/", and the closing slash
    // lets callers append the id directly.
    return account.server + QLatin1Char('/') + kind.toString() + QLatin1Char('/') +
           encoded(account.username) + QLatin1Char('/') + encoded(account.password) + QLatin1Char('/');
}

QString authUrl(const Account &account) {
    return base(account);
}

QString actionUrl(const Account &account, const QString &action) {
    return base(account) + QStringLiteral("&action=") + encoded(action);
}

QString xmltvUrl(const Account &account) {
    return account.server + QStringLiteral("/xmltv.php?username=") + encoded(account.username) +
           QStringLiteral("&password=") + encoded(account.password);
}

QString categoryActionUrl(const Account &account, const QString &categoryId) {
    return base(account) + QStringLiteral("&action=get_live_streams&category_id=") + encoded(categoryId);
}

QString epgUrl(const Account &account, const QString &streamId) {
    return base(account) + QStringLiteral("&action=get_short_epg&stream_id=") + encoded(streamId) +
           QStringLiteral("&limit=2");
}

QString fullEpgUrl(const Account &account, const QString &streamId) {
    return base(account) + QStringLiteral("&action=get_simple_data_table&stream_id=") + encoded(streamId);
}

QString vodInfoUrl(const Account &account, const QString &vodId) {
    return base(account) + QStringLiteral("&action=get_vod_info&vod_id=") + encoded(vodId);
}

QString seriesInfoUrl(const Account &account, const QString &seriesId) {
    return base(account) + QStringLiteral("&action=get_series_info&series_id=") + encoded(seriesId);
}

QString liveStreamUrl(const Account &account, const QString &streamId) {
    return streamBase(account, u"live") + encoded(streamId) + QStringLiteral(".m3u8");
}

QString movieStreamUrl(const Account &account, const QString &streamId, const QString &extension) {
    return streamBase(account, u"movie") + encoded(streamId) + QLatin1Char('.') + encoded(extension);
}

QString seriesStreamUrl(const Account &account, const QString &episodeId, const QString &extension) {
    return streamBase(account, u"series") + encoded(episodeId) + QLatin1Char('.') + encoded(extension);
}

QString timeshiftUrl(const Account &account, const QString &streamId, const QString &start,
                     int durationMinutes) {
    // The colon is exempt from encoding in the start alone: "a:b c" becomes "a:b%20c". With 60
    // minutes and stream "7" the path ends in "60/a:b%20c/7.ts".
    return streamBase(account, u"timeshift") + QString::number(durationMinutes) + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(start, ":")) + QLatin1Char('/') + encoded(streamId) +
           QStringLiteral(".ts");
}

} // namespace ApiConstants
