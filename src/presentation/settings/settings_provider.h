#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class AppSettings;

// The user's settings: language, time format, device type, external player, the next episode's
// autoplay and the parental PIN digest. Keeps no copy: reads go to the preferences, writes go there and are
// followed by one changed(). Changes made to the preferences by others (a sign-out clearing everything) are
// passed on as one changed() too. The language it reads is the one the interface texts use.
class SettingsProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString language READ language NOTIFY changed)
    Q_PROPERTY(QString timeFormat READ timeFormat NOTIFY changed)
    Q_PROPERTY(QString deviceType READ deviceType NOTIFY changed)
    Q_PROPERTY(QString externalPlayer READ externalPlayer NOTIFY changed)
    Q_PROPERTY(QString nextEpisode READ nextEpisode NOTIFY changed)
    Q_PROPERTY(QString parentalPIN READ parentalPIN NOTIFY changed)
public:
    explicit SettingsProvider(AppSettings &settings, QObject *parent = nullptr);

    QString language() const;
    QString timeFormat() const;
    QString deviceType() const;
    QString externalPlayer() const;
    QString nextEpisode() const;
    QString parentalPIN() const;

    Q_INVOKABLE void setLanguage(const QString &value);
    Q_INVOKABLE void setTimeFormat(const QString &value);
    Q_INVOKABLE void setDeviceType(const QString &value);
    Q_INVOKABLE void setExternalPlayer(const QString &value);
    Q_INVOKABLE void setNextEpisode(const QString &value);
    // Takes the lower-case hexadecimal SHA-256 digest of the PIN, not the PIN.
    Q_INVOKABLE void setParentalPIN(const QString &digest);

    // True when no PIN is stored; otherwise whether the digest of the typed PIN's UTF-8 bytes equals
    // the stored digest exactly.
    Q_INVOKABLE bool validatePIN(const QString &pin) const;

signals:
    void changed();

private:
    template <typename Write> void write(const char *operation, Write &&store);
    void onPreferencesChanged();
    QStringList snapshot() const;

    AppSettings &m_settings;
    bool m_writing = false;
    QStringList m_announced; // the values last announced, to tell a setting's change from others'
};
