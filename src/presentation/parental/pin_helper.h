#pragma once

#include <QObject>
#include <QString>

class SettingsProvider;

// The PIN gate. A restricted name (ParentalRules) asks for the PIN, but only once a PIN has been
// set. Screens ask through the PinAccess QML item, which shows the PIN dialog when needsPin() says so.
class PinHelper : public QObject {
    Q_OBJECT
public:
    explicit PinHelper(SettingsProvider &settings, QObject *parent = nullptr);

    // ParentalRules, for QML.
    Q_INVOKABLE static bool isRestricted(const QString &name);
    Q_INVOKABLE static QString digest(const QString &text);

    // Whether opening something of this name must first ask for the PIN.
    Q_INVOKABLE bool needsPin(const QString &name) const;
    Q_INVOKABLE bool validatePIN(const QString &pin) const;
    // A PIN is set: changing it asks for the current one first.
    Q_INVOKABLE bool hasPin() const;
    // Sets a new PIN when the checks pass (ParentalRules::pinChangeError) and answers ""; else
    // stores nothing and answers the translated reason.
    Q_INVOKABLE QString changePin(const QString &current, const QString &newPin, const QString &confirmation);

private:
    SettingsProvider &m_settings;
};
