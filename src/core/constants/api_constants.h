#pragma once

#include "core/account/account.h"

#include <QString>

// Addresses sent to an Xtream Codes server. The server address is used as given; every other value
// (credentials, ids, actions) is percent-encoded whole, so that "&", "/", "+", "#" or a space in a
// password reaches the server as the password. Nothing is trimmed or normalised.
namespace ApiConstants {
// Every character but the unreserved ones (letters, digits, "-._~") percent-encoded, as UTF-8.
QString encoded(const QString &value);
// server/KIND/USER/PASS/ with the user and password encoded: the front of every stream address.
QString streamBase(const Account &account, QStringView kind);

QString authUrl(const Account &account);
QString actionUrl(const Account &account, const QString &action);
QString categoryActionUrl(const Account &account, const QString &categoryId);
QString epgUrl(const Account &account, const QString &streamId);
QString fullEpgUrl(const Account &account, const QString &streamId);
// The whole guide as XMLTV.
QString xmltvUrl(const Account &account);
QString vodInfoUrl(const Account &account, const QString &vodId);
QString seriesInfoUrl(const Account &account, const QString &seriesId);

QString liveStreamUrl(const Account &account, const QString &streamId);
QString movieStreamUrl(const Account &account, const QString &streamId, const QString &extension);
QString seriesStreamUrl(const Account &account, const QString &episodeId, const QString &extension);
// start: the programme's start in the server's time zone, in the form the timeshift path expects.
QString timeshiftUrl(const Account &account, const QString &streamId, const QString &start,
                     int durationMinutes);
} // namespace ApiConstants
