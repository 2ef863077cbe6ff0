/*
 * Decides by fixed rules which names are restricted and whether a PIN is accepted or may be
 * changed. pinChangeError() relies on pinMatches(), which compares digests, so the stored PIN is
 * not needed in clear.
 */
#include "core/utils/parental_rules.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace ParentalRules {

bool isRestricted(const QString &name) {
    const QString lower = name.toLower();
    // Plain substrings: "Adults Only" and "Cinema 18+" are restricted, "Channel 18" is not.
    for (const char *marker : {"adult", "xxx", "18+"}) {
        if (lower.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

QString digest(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool pinMatches(const QString &pin, const QString &storedDigest) {
    return storedDigest.isEmpty() || digest(pin) == storedDigest;
}

QString pinChangeError(const QString &storedDigest, const QString &current, const QString &newPin,
                       const QString &confirmation) {
    if (!pinMatches(current, storedDigest))
        return QStringLiteral("Incorrect PIN");
    if (newPin.isEmpty())
        return QStringLiteral("Please enter a new password");
    // The PIN is text, so "0042" and "42" are two different PINs.
    static const QRegularExpression typeable(QStringLiteral("^[0-9]{1,4}$"));
    if (!typeable.match(newPin).hasMatch())
        return QStringLiteral("PIN must be 1 to 4 digits");
    if (confirmation != newPin)
        return QStringLiteral("Passwords do not match");
    return {};
}

} // namespace ParentalRules
