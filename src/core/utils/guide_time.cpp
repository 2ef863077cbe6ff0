#include "core/utils/guide_time.h"

#include <QByteArray>
#include <QDate>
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

} // namespace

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

QString title(const QString &raw) {
    for (const QChar c : raw) {
        if (c.unicode() > 0x7f)
            return raw;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(raw.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return raw;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(decoded.decoded);
    if (utf8.hasError())
        return raw;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\t' && c != u'\r')
            return raw;
    }
    return text;
}

} // namespace GuideTime
