#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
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

// One programme of a guide reply, read once for every screen that shows guides.
struct Listing {
    QString title;     // as sent (Base64 mostly; see title()); "" when none
    QString startText; // the "start" member as written; numbers in decimal
    // The end as a text: "end", or "stop" when "end" is a Unix time (newer servers), or else that
    // time written in the server's zone.
    QString endText;
    std::optional<qint64> start; // Unix seconds: "start_timestamp", else the start text
    std::optional<qint64> end;   // "stop_timestamp", else a Unix "end", else the end text
    // Wall-clock times to show, in the server's zone; a text without a known zone is local time.
    QDateTime startShown;
    QDateTime endShown;
};

// How clock times are written, after the time-format setting: "24h" gives "14:05", "12h" gives
// "2:05 PM".
enum class ClockStyle { TwentyFourHour, TwelveHour };
ClockStyle clockStyle(const QString &setting);
QString clock(const QDateTime &time, ClockStyle style);

// When a programme runs, in the user's own zone: "14:00 - 16:00", with its start date first
// ("17/12 14:00 - 16:00") when it does not start on `today`. The texts as sent when either end is
// unknown.
QString localSpan(const Listing &listing, const QDate &today, ClockStyle style);

// The "epg_listings" of a guide reply, in the order sent; none when the member is missing or null.
// Throws TypeError when it is not a list, or one of its elements not an object.
QList<Listing> readListings(const QJsonObject &reply);

} // namespace GuideTime
