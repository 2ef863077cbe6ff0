#pragma once

#include <QString>

// Parental control's pure rules, with no UI and no storage. The PIN gate (PinHelper) and the
// settings that keep the PIN's digest both use them.
namespace ParentalRules {
// A name is restricted when its lower-case form contains "adult", "xxx" or "18+".
bool isRestricted(const QString &name);
// Lower-case hexadecimal SHA-256 of the text's UTF-8 bytes: what the preferences keep.
QString digest(const QString &text);
// Whether pin opens what storedDigest guards; with no PIN set, everything opens.
bool pinMatches(const QString &pin, const QString &storedDigest);
// Why a PIN change is refused, checked in this order (English, "" when it may go ahead): the
// current PIN wrong while one is set, an empty new PIN, a new PIN the PIN dialog could never take
// (1 to 4 digits), a confirmation that differs.
QString pinChangeError(const QString &storedDigest, const QString &current, const QString &newPin,
                       const QString &confirmation);
} // namespace ParentalRules
