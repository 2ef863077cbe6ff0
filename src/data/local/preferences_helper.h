#pragma once

#include "data/local/app_settings.h"
#include "data/local/preferences_file.h"
#include "data/local/saved_accounts.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSettings>
#include <QString>
#include <optional>

// The program's single door to its preferences store (an INI file), in two parts: the saved
// accounts with their passwords in the credential vault (accounts()) and the settings
// (appSettings()). Holders take the part they need; the watch stores keep their own keys in the
// same file through settings(). UI thread only.
class PreferencesHelper : public QObject {
    Q_OBJECT
public:
    explicit PreferencesHelper(const QString &settingsFile, QObject *parent = nullptr);
    ~PreferencesHelper() override;

    // Opens the store (AppError when it cannot be created or written) and starts loading the
    // accounts' passwords from the vault (SavedAccounts::load), which may take long (a locked or slow
    // keyring): until they are loaded, accounts() knows none. Called once, before anything else.
    void open();
    // open(), then waits for the passwords.
    QCoro::Task<> init();
    bool passwordsLoaded() const { return m_passwordsLoaded; }
    // Ends once the passwords are loaded (at once when they are).
    QCoro::Task<> whenPasswordsLoaded();

    SavedAccounts &accounts() { return m_accounts; }
    const SavedAccounts &accounts() const { return m_accounts; }
    AppSettings &appSettings() { return m_appSettings; }
    const AppSettings &appSettings() const { return m_appSettings; }

    // Removes every key of the application and every password the program stored.
    QCoro::Task<> clearAll();
    // A sign-out: the account's data goes (credentials and passwords, playlists, history,
    // positions, the catalogue's state), the settings of the device stay (AppSettings::deviceKeys():
    // the parental PIN, language, time format, device type, external player).
    QCoro::Task<> clearAccountData();

    // The one preferences file, shared with the stores that keep their own keys in it.
    QSettings &settings() { return m_file.settings(); }
    const QSettings &settings() const { return m_file.settings(); }
    QString stringValue(const QString &key) const { return m_file.stringValue(key); }
    void announce() { m_file.announce(); }
    // Persists pending changes of settings(); throws AppError when the store refuses them.
    void persist() { m_file.persist(); }

signals:
    void changed();
    void passwordsLoadedChanged();

private:
    QCoro::Task<> loadPasswords();

    PreferencesFile m_file;
    SavedAccounts m_accounts;
    AppSettings m_appSettings;
    std::optional<QCoro::Task<>> m_loading;
    bool m_passwordsLoaded = false;
};
