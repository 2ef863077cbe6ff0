/*
 * Turns the listings of a guide reply into texts and points in time that screens can show.
 * readListings() checks the reply's shape and readListing() fills each Listing: it first works out
 * the server's offset from UTC, because reading and writing zoneless texts depends on it, then
 * takes start and end from the best source present. Missing or unreadable members leave fields
 * empty; only a wrong JSON shape throws. clock(), localSpan() and title() do the wording for
 * display, and nothing here keeps state between calls.
 */
#include "core/utils/guide_time.h"

#include "core/errors/errors.h"

#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QLocale>
#include <QStringDecoder>
#include <QTime>

#include <cmath>

namespace GuideTime {
namespace {

constexpr int kMaxOffsetSeconds = 18 * 3600;

QDateTime atOffset(const QDate &date, const QTime &time, std::optional<int> offsetSeconds) {
    if (offsetSeconds)
        return QDateTime(date, time, Qt::OffsetFromUTC, *offsetSeconds);
    return QDateTime(date, time, Qt::UTC);
}

// A guide member as the server wrote it: texts as they are, numbers in decimal, anything else "".
QString memberText(const QJsonObject &listing, const QString &key);

// A guide text as a point in time: at the server's offset when a listing told it, else as local
// time, the reading for texts without a zone.
QDateTime readShown(const QString &text, std::optional<int> offset) {
    const QDateTime read = parse(text, offset);
    if (!read.isValid() || offset)
        return read;
    // Rebuilt from its date and time, not converted: 18:30 stays 18:30 on the clock but now means
    // local time. A conversion from UTC would shift the hour.
    return QDateTime(read.date(), read.time(), Qt::LocalTime);
}

Listing readListing(const QJsonObject &object) {
    Listing listing;
    const std::optional<int> offset = serverOffsetSeconds(object);
    listing.title = memberText(object, QStringLiteral("title"));
    listing.startText = memberText(object, QStringLiteral("start"));
    const std::optional<qint64> endNumber = unixSeconds(object.value(QStringLiteral("end")));
    const QJsonValue stop = object.value(QStringLiteral("stop"));
    // The end as the server wrote it, if it did.
    const QString sentEnd = endNumber ? (stop.isString() ? stop.toString() : QString())
                                      : memberText(object, QStringLiteral("end"));
    // With "end" a Unix time and no "stop" text, the number is written out at the server's offset;
    // sentEnd is then empty, so endShown stays invalid until the last step fills it.
    listing.endText = endNumber && !stop.isString() ? format(*endNumber, offset) : sentEnd;

    listing.startShown = readShown(object.value(QStringLiteral("start")).toString(), offset);
    listing.endShown = readShown(sentEnd, offset);
    listing.start = unixSeconds(object.value(QStringLiteral("start_timestamp")));
    // These tests ask whether a value is present, so a timestamp of 0 counts as known.
    if (!listing.start && listing.startShown.isValid())
        listing.start = listing.startShown.toSecsSinceEpoch();
    listing.end = unixSeconds(object.value(QStringLiteral("stop_timestamp")));
    if (!listing.end)
        listing.end = endNumber;
    if (!listing.end && listing.endShown.isValid())
        listing.end = listing.endShown.toSecsSinceEpoch();
    // An end known only as a Unix time is shown in the server's time when the offset is known.
    if (!listing.endShown.isValid() && listing.end)
        listing.endShown = offset ? QDateTime::fromSecsSinceEpoch(*listing.end, Qt::OffsetFromUTC, *offset)
                                  : QDateTime::fromSecsSinceEpoch(*listing.end);
    return listing;
}

QString memberText(const QJsonObject &listing, const QString &key) {
    const QJsonValue value = listing.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        // Whole numbers go through qint64, since number(double) keeps six significant digits and
        // would give 1.71458e+09 for 1714581000.
        if (const std::optional<qint64> whole = unixSeconds(value))
            return QString::number(*whole);
        return QString::number(value.toDouble());
    }
    return {};
}

} // namespace

QList<Listing> readListings(const QJsonObject &reply) {
    const QJsonValue listings = reply.value(QStringLiteral("epg_listings"));
    if (listings.isUndefined() || listings.isNull())
        return {};
    if (!listings.isArray())
        throw TypeError(QStringLiteral("guide: \"epg_listings\" is not a list"));
    QList<Listing> read;
    for (const QJsonValue &value : listings.toArray()) {
        // One bad element fails the whole reply; listings already read are dropped.
        if (!value.isObject())
            throw TypeError(QStringLiteral("guide: a listing is not an object"));
        read.append(readListing(value.toObject()));
    }
    return read;
}

std::optional<qint64> unixSeconds(const QJsonValue &value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers only, and only where a double still holds them exactly.
        if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 9.0e15)
            return std::nullopt;
        return qint64(number);
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok, 10);
        if (ok)
            return number;
    }
    return std::nullopt;
}

std::optional<int> serverOffsetSeconds(const QJsonObject &listing) {
    const QJsonValue startText = listing.value(QStringLiteral("start"));
    const std::optional<qint64> timestamp = unixSeconds(listing.value(QStringLiteral("start_timestamp")));
    if (!startText.isString() || !timestamp)
        return std::nullopt;
    const QDateTime asUtc = parse(startText.toString(), std::nullopt);
    if (!asUtc.isValid())
        return std::nullopt;
    // A start of 2024-05-01 18:30:00 reads as 1714588200 in UTC; with a timestamp of 1714581000
    // the offset is 7200, two hours ahead of UTC.
    const qint64 offset = asUtc.toSecsSinceEpoch() - *timestamp;
    if (offset > kMaxOffsetSeconds || offset < -kMaxOffsetSeconds)
        return std::nullopt;
    return int(offset);
}

QString format(qint64 unixSeconds, std::optional<int> offsetSeconds) {
    const QDateTime time = offsetSeconds
                               ? QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::OffsetFromUTC, *offsetSeconds)
                               : QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::UTC);
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime parse(const QString &text, std::optional<int> offsetSeconds) {
    // The length test comes first and keeps at(10) in range. It also refuses a text with a
    // trailing Z for the zone.
    const QString trimmed = text.trimmed();
    // "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS"
    if ((trimmed.size() != 16 && trimmed.size() != 19) ||
        (trimmed.at(10) != QLatin1Char(' ') && trimmed.at(10) != QLatin1Char('T')))
        return {};
    const QDate date = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(trimmed.mid(11), trimmed.size() == 19 ? QStringLiteral("HH:mm:ss")
                                                                               : QStringLiteral("HH:mm"));
    if (!date.isValid() || !time.isValid())
        return {};
    return atOffset(date, time, offsetSeconds);
}

ClockStyle clockStyle(const QString &setting) {
    return setting == u"12h" ? ClockStyle::TwelveHour : ClockStyle::TwentyFourHour;
}

QString clock(const QDateTime &time, ClockStyle style) {
    // The C locale keeps "AM"/"PM" and the digits the same in every interface language.
    return QLocale::c().toString(time, style == ClockStyle::TwelveHour ? QStringLiteral("h:mm AP")
                                                                       : QStringLiteral("HH:mm"));
}

QString localSpan(const Listing &listing, const QDate &today, ClockStyle style) {
    if (!listing.start || !listing.end)
        return listing.startText + QStringLiteral(" - ") + listing.endText;
    // Without a zone argument fromSecsSinceEpoch gives the system's local time, so today must be a
    // local date too.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(*listing.start);
    const QDateTime end = QDateTime::fromSecsSinceEpoch(*listing.end);
    QString span = clock(start, style) + QStringLiteral(" - ") + clock(end, style);
    // Only the start's date counts: a programme from 23:00 today to 01:00 tomorrow gets no date.
    if (start.date() != today)
        span.prepend(start.toString(QStringLiteral("dd/MM ")));
    return span;
}

QString title(const QString &raw) {
    // Base64 is pure ASCII, so one character beyond it settles that the title came as plain text.
    for (const QChar c : raw) {
        if (c.unicode() > 0x7f)
            return raw;
    }
    // Without the abort flag the decoder would skip foreign characters and turn a plain title with
    // blanks into garbage.
    const auto decoded =
        QByteArray::fromBase64Encoding(raw.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return raw;
    // Stateless makes a sequence cut off at the end count as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result becomes a QString, so hasError() has to be asked
    // after this line.
    const QString text = utf8.decode(decoded.decoded);
    // A plain word can pass as Base64: "News" decodes to the bytes 35 EC 2C, which are not valid
    // UTF-8, so it is shown as sent. "TmV3cw==" decodes without error to "News".
    if (utf8.hasError())
        return raw;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\t' && c != u'\r')
            return raw;
    }
    return text;
}

} // namespace GuideTime
