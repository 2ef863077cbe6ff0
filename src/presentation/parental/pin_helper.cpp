/*
 * Answers the parental gate's questions by joining the rules in ParentalRules with the PIN kept in
 * the settings; it holds no PIN itself.
 */
#include "presentation/parental/pin_helper.h"

#include "core/constants/app_strings.h"
#include "core/utils/parental_rules.h"
#include "presentation/settings/settings_provider.h"

PinHelper::PinHelper(SettingsProvider &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings) {}

bool PinHelper::isRestricted(const QString &name) {
    return ParentalRules::isRestricted(name);
}

QString PinHelper::digest(const QString &text) {
    return ParentalRules::digest(text);
}

bool PinHelper::needsPin(const QString &name) const {
    // A restricted name asks for nothing while no PIN is set.
    return isRestricted(name) && !m_settings.parentalPIN().isEmpty();
}

bool PinHelper::hasPin() const {
    return !m_settings.parentalPIN().isEmpty();
}

bool PinHelper::validatePIN(const QString &pin) const {
    return m_settings.validatePIN(pin);
}

QString PinHelper::changePin(const QString &current, const QString &newPin, const QString &confirmation) {
    // Checked before anything is stored, so a rejected change keeps the old PIN. The caller gets
    // the translated error, or "" on success.
    const QString error =
        ParentalRules::pinChangeError(m_settings.parentalPIN(), current, newPin, confirmation);
    if (!error.isEmpty())
        return AppStrings::translate(error);
    // What is stored is the digest, so the check above compares against a digest, not digits.
    m_settings.setParentalPIN(ParentalRules::digest(newPin));
    return {};
}
