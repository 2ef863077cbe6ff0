#pragma once

#include <QString>

// Addresses sent to an Xtream Codes server. Every value is inserted verbatim: nothing is encoded,
// trimmed or normalised, because servers match these paths literally.
namespace ApiConstants {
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
