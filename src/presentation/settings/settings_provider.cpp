/*
 * Passes settings through to the preferences and reduces their change signals to one changed() per
 * setting change. The setters go through write(), which silences onPreferencesChanged() while it
 * stores. Changes made elsewhere arrive in onPreferencesChanged(), which compares a fresh
 * snapshot() with m_announced. Both paths update m_announced and the text language before
 * emitting, so slots already see the new state.
 */
#include "presentation/settings/settings_provider.h"

#include "core/utils/log_categories.h"

#include "core/utils/parental_rules.h"

#include "core/constants/app_strings.h"
#include "data/local/app_settings.h"

#include <QCryptographicHash>
#include <QDebug>
#include <exception>

SettingsProvider::SettingsProvider(AppSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings) {
    connect(&m_settings, &AppSettings::changed, this, &SettingsProvider::onPreferencesChanged);
    // The baseline for later comparisons. Left empty, it would make the first unrelated preference
    // change look like a changed setting.
    m_announced = snapshot();
    AppStrings::useLanguage(language());
}

QString SettingsProvider::language() const {
    return m_settings.language();
}
QString SettingsProvider::timeFormat() const {
    return m_settings.timeFormat();
}
QString SettingsProvider::deviceType() const {
    return m_settings.deviceType();
}
QString SettingsProvider::nextEpisode() const {
    return m_settings.nextEpisode();
}
QString SettingsProvider::externalPlayer() const {
    return m_settings.externalPlayer();
}
// A PIN that was never stored reads as empty text, and validatePIN() passes that same text on.
QString SettingsProvider::parentalPIN() const {
    return m_settings.parentalPin().value_or(QString());
}

// Runs one store action and then announces it. A std::exception is logged and goes no further;
// changed() follows in that case too, and also when the value stays the same.
template <typename Write> void SettingsProvider::write(const char *operation, Write &&store) {
    // The preferences announce their own change; this holder announces it once, after the write.
    m_writing = true;
    try {
        store();
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << QStringLiteral("SettingsProvider %1 error: %2")
                                             .arg(QLatin1String(operation), QString::fromUtf8(error.what()));
    }
    m_writing = false;
    // Without this, the next unrelated preference change would differ from the old snapshot and be
    // announced as well.
    m_announced = snapshot();
    AppStrings::useLanguage(language());
    emit changed();
}

void SettingsProvider::setLanguage(const QString &value) {
    write("setLanguage", [&] { m_settings.setLanguage(value); });
}

void SettingsProvider::setTimeFormat(const QString &value) {
    write("setTimeFormat", [&] { m_settings.setTimeFormat(value); });
}

void SettingsProvider::setNextEpisode(const QString &value) {
    write("setNextEpisode", [&] { m_settings.setNextEpisode(value); });
}

void SettingsProvider::setDeviceType(const QString &value) {
    write("setDeviceType", [&] { m_settings.setDeviceType(value); });
}

void SettingsProvider::setExternalPlayer(const QString &value) {
    write("setExternalPlayer", [&] { m_settings.setExternalPlayer(value); });
}

void SettingsProvider::setParentalPIN(const QString &digest) {
    write("setParentalPIN", [&] { m_settings.setParentalPin(digest); });
}

bool SettingsProvider::validatePIN(const QString &pin) const {
    return ParentalRules::pinMatches(pin, parentalPIN());
}

// Compared position by position as a whole. A setting left out of this list would still be
// announced by its setter, but a change made elsewhere would pass unnoticed.
QStringList SettingsProvider::snapshot() const {
    return {language(), timeFormat(), deviceType(), externalPlayer(), nextEpisode(), parentalPIN()};
}

void SettingsProvider::onPreferencesChanged() {
    // Other writers (sign-in, cache bookkeeping) change the preferences often; only a change of a
    // setting is announced.
    if (m_writing || snapshot() == m_announced)
        return;
    // Recorded before changed() goes out, so an unrelated preference write made by a slot compares
    // equal and causes no second signal.
    m_announced = snapshot();
    AppStrings::useLanguage(language());
    emit changed();
}
