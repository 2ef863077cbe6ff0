/*
 * Tells its callers whether a name needs the PIN and checks an entered one, with the settings
 * provider as the source of both the PIN value and the verdict. The provider is asked on each
 * call, so no answer is remembered here.
 */
#include "core/utils/pin_helper.h"

#include "app/velomar_tv_app.h"
#include "presentation/settings/settings_provider.h"

#include <QCryptographicHash>

PinHelper::PinHelper(SettingsProvider &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings) {}

bool PinHelper::isRestricted(const QString &name) {
    const QString lower = name.toLower();
    for (const char *marker : {"adult", "xxx", "18+"}) {
        if (lower.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

QString PinHelper::digest(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool PinHelper::needsPin(const QString &name) const {
    // With no PIN set, even a restricted name opens without asking.
    return isRestricted(name) && !m_settings.parentalPIN().isEmpty();
}

bool PinHelper::validatePIN(const QString &pin) const {
    return m_settings.validatePIN(pin);
}

PinHelper *PinHelper::createFor(VelomarTvApp &root) {
    return new PinHelper(*root.holder<SettingsProvider>(), &root);
}

PinHelper *PinHelper::create(QQmlEngine *engine, QJSEngine *js) {
    return VelomarTvApp::singleton<PinHelper>(engine, js);
}
