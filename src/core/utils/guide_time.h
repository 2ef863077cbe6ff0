#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// Times and titles of the player API's programme guides. Guide texts ("YYYY-MM-DD HH:MM:SS") carry no zone:
// they are in the server's time zone, which only a listing that also carries a Unix time reveals.
namespace GuideTime {

// A Unix time in seconds from a JSON number or a quoted number ("1714581000"), as servers send
// either. Absent for anything else: missing, null, text that is not a whole number, fractions.
std::optional<qint64> unixSeconds(const QJsonValue &value);

// The server's offset from UTC in seconds, told by a listing that has both a "start" text and a
// "start_timestamp": the start text read as if it were UTC, minus the timestamp. Absent when either
// member is missing or unreadable, or the difference is no plausible zone offset (beyond ±18 h).
std::optional<int> serverOffsetSeconds(const QJsonObject &listing);

// "YYYY-MM-DD HH:MM:SS" of a Unix time at the given offset from UTC; UTC when the offset is unknown.
QString format(qint64 unixSeconds, std::optional<int> offsetSeconds);

// Reads a guide text, a date and a time of day separated by a blank or the letter T (seconds
// optional), as a time at the given offset from UTC (UTC when unknown). An invalid QDateTime when
// the text is not of that form or names no real date or time.
QDateTime parse(const QString &text, std::optional<int> offsetSeconds);

// A listing's title as shown: guides send Base64 of UTF-8; a title that is not Base64, or that does not
// decode to plain text (valid UTF-8 without control characters but line breaks and tabs), is shown as
// it came. The live screen and the catch-up list show the same title for the same listing.
QString title(const QString &raw);

} // namespace GuideTime
