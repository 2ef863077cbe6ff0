#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

class SettingsProvider;
class VelomarTvApp;

// Parental control's rules. A name is restricted when its lower-case form contains "adult", "xxx"
// or "18+"; such a name asks for the PIN, but only once a PIN has been set. Screens ask through the
// PinAccess QML item, which shows the PIN dialog when needsPin() says so.
class PinHelper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit PinHelper(SettingsProvider &settings, QObject *parent = nullptr);

    Q_INVOKABLE static bool isRestricted(const QString &name);
    // Lower-case hexadecimal SHA-256 of the text's UTF-8 bytes: what the preferences keep.
    Q_INVOKABLE static QString digest(const QString &text);

    // Whether opening something of this name must first ask for the PIN.
    Q_INVOKABLE bool needsPin(const QString &name) const;
    Q_INVOKABLE bool validatePIN(const QString &pin) const;

    static PinHelper *createFor(VelomarTvApp &root);
    static PinHelper *create(QQmlEngine *engine, QJSEngine *js);

private:
    SettingsProvider &m_settings;
};
