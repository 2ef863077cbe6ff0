#include "core/utils/parental_rules.h"

#include <QCryptographicHash>

namespace ParentalRules {

bool isRestricted(const QString &name) {
    const QString lower = name.toLower();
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

} // namespace ParentalRules
