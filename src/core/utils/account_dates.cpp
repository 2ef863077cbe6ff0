/*
 * Turns a count of seconds held as text into a calendar day, returning early for text without a
 * number.
 */
#include "core/utils/account_dates.h"

#include <QDateTime>

namespace AccountDates {

QString format(const std::optional<QString> &seconds, const QTimeZone &zone) {
    if (!seconds || seconds->isEmpty() || *seconds == u"--")
        return QStringLiteral("--");
    bool ok = false;
    const qint64 value = seconds->trimmed().toLongLong(&ok);
    if (!ok)
        return *seconds;
    const QDate date = QDateTime::fromSecsSinceEpoch(value, zone).date();
    // Day and month are zero-padded to two digits: "86400" in UTC gives "02/01/1970".
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QChar(u'0'))
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.year());
}

} // namespace AccountDates
