#pragma once

#include <QString>

// Addresses sent to an Xtream Codes server. The server address is used as given; every other value
// (credentials, ids, actions) is percent-encoded whole, so that "&", "/", "+", "#" or a space in a
// password reaches the server as the password. Nothing is trimmed or normalised.
namespace ApiConstants {
// Every character but the unreserved ones (letters, digits, "-._~") percent-encoded, as UTF-8.
QString encoded(const QString &value);
// server/KIND/USER/PASS/ with the user and password encoded: the front of every stream address.
QString streamBase(const QString &server, QStringView kind, const QString &username, const QString &password);

QString authUrl(const QString &server, const QString &username, const QString &password);
QString actionUrl(const QString &server, const QString &username, const QString &password,
                  const QString &action);
QString categoryActionUrl(const QString &server, const QString &username, const QString &password,
                          const QString &categoryId);
QString epgUrl(const QString &server, const QString &username, const QString &password,
               const QString &streamId);
QString fullEpgUrl(const QString &server, const QString &username, const QString &password,
                   const QString &streamId);
QString vodInfoUrl(const QString &server, const QString &username, const QString &password,
                   const QString &vodId);
QString seriesInfoUrl(const QString &server, const QString &username, const QString &password,
                      const QString &seriesId);

QString liveStreamUrl(const QString &server, const QString &username, const QString &password,
                      const QString &streamId);
QString movieStreamUrl(const QString &server, const QString &username, const QString &password,
                       const QString &streamId, const QString &extension);
QString seriesStreamUrl(const QString &server, const QString &username, const QString &password,
                        const QString &episodeId, const QString &extension);
// start: the programme's start in the server's time zone, in the form the timeshift path expects.
QString timeshiftUrl(const QString &server, const QString &username, const QString &password,
                     const QString &streamId, const QString &start, int durationMinutes);
} // namespace ApiConstants
