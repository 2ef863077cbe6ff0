#pragma once

#include "data/local/credential_store.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <optional>

#include "data/models/user_info.h"

// One saved IPTV account. Stored as a JSON object with "server", "username" and "nickname"; the
// password lives in the credential vault.
struct Playlist {
    QString server;
    QString username;
    std::optional<QString> password; // when saving, none leaves the vault's entry as it is
    QString nickname;
    bool operator==(const Playlist &) const = default;
};

// The program's single door to its preferences store (an INI file) and, for passwords, to the
// credential vault. Reads answer at once from memory; writes change the in-memory value at once.
// A write the store refuses throws AppError. Plain values are persisted before the setter returns;
// writes that touch passwords complete when the vault has them. UI thread only.
class PreferencesHelper : public QObject {
    Q_OBJECT
public:
    explicit PreferencesHelper(const QString &settingsFile, QObject *parent = nullptr);
    ~PreferencesHelper() override;

    // Opens the store (AppError when it cannot be created or written), moves any password still
    // kept in the store into the vault, and loads the passwords of the current account and the
    // saved playlists. Called once, before anything else.
    QCoro::Task<> init();

    std::optional<QString> serverUrl() const;
    std::optional<QString> username() const;
    std::optional<QString> password() const;
    bool hasCredentials() const;
    // The server address is stored unchanged; callers normalise it first.
    QCoro::Task<> saveCredentials(QString server, QString username, QString password);

    // Absent when nothing is stored or the stored text does not decode; never throws.
    std::optional<UserInfo> userInfo() const;
    void saveUserInfoMap(const QJsonObject &map);

    // A fresh list in stored order, with each record's password filled in ("" when none is known).
    QList<Playlist> playlists() const;
    QCoro::Task<> savePlaylists(QList<Playlist> list);

    QString language() const;
    void setLanguage(const QString &value);
    QString deviceType() const;
    void setDeviceType(const QString &value);
    QString timeFormat() const;
    void setTimeFormat(const QString &value);
    QString externalPlayer() const;
    void setExternalPlayer(const QString &value);

    std::optional<QString> parentalPin() const;
    void setParentalPin(const QString &value);

    bool allLiveCached() const;
    void setAllLiveCached();
    bool allVodCached() const;
    void setAllVodCached();
    bool allSeriesCached() const;
    void setAllSeriesCached();

    // Whom the catalogue cache was filled for (see IptvRepositoryImpl); "" when not recorded.
    QString cacheAccount() const;
    // Records a new owner of the cache and forgets that any list is cached and when the catalogue
    // was last refreshed, in one write.
    void resetCatalogueState(const QString &cacheAccount);

    qint64 lastDataUpdateMs() const;
    void setLastDataUpdateMs(qint64 ms);
    // True when no refresh is recorded or the last one is more than 24 hours before nowMs.
    bool isCacheExpired() const;
    bool isCacheExpired(qint64 nowMs) const;

    // Removes every key of the application and every password the program stored.
    QCoro::Task<> clearAll();

    // The one preferences store, shared with the stores that keep their own keys in it.
    QSettings &settings() { return m_settings; }
    const QSettings &settings() const { return m_settings; }
    // Persists pending changes of settings(); throws AppError when the store refuses them.
    void persist();

    CredentialStore &credentials() { return m_credentials; }

signals:
    void changed();

private:
    using Account = QPair<QString, QString>;

    void rememberPassword(const QString &key, const QString &password);
    // One plain value: stored, announced once, persisted (AppError when the store refuses it).
    void write(const QString &key, const QVariant &value);
    QString stringValue(const QString &key) const;
    std::optional<QList<Playlist>> storedPlaylists() const;
    void writePlaylists(const QList<Playlist> &list);
    std::optional<Account> currentAccount() const;
    QList<Account> referencedAccounts() const;
    QCoro::Task<> dropUnreferenced(QList<Account> before);
    QCoro::Task<> migrateStoredPasswords();

    QString m_file;
    QSettings m_settings;
    CredentialStore m_credentials;
    QHash<QString, QString> m_passwords; // by CredentialStore::entryKey
};
