#pragma once

#include "core/account/account.h"
#include "data/local/credential_store.h"
#include "data/models/user_info.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <optional>

class PreferencesFile;

// One saved IPTV account. Stored as a JSON object with "server", "username" and "nickname"; the
// password lives in the credential vault.
struct Playlist {
    QString server;
    QString username;
    std::optional<QString> password; // when saving, none leaves the vault's entry as it is
    QString nickname;
    bool operator==(const Playlist &) const = default;
};

// The preferences' account part: the current account, its sign-in reply and the saved playlists,
// with their passwords in the credential vault. Reads answer at once from memory; writes change the
// in-memory value at once. Plain values are persisted before the setter returns; writes that touch
// passwords complete when the vault has them. A write the store refuses throws AppError. Owned by
// PreferencesHelper; UI thread only.
class SavedAccounts : public QObject {
    Q_OBJECT
public:
    explicit SavedAccounts(PreferencesFile &store, QObject *parent = nullptr);
    ~SavedAccounts() override;

    // Moves any password still kept in the store into the vault, and loads the passwords of the
    // current account and the saved playlists. Called once by PreferencesHelper::init().
    QCoro::Task<> load();

    std::optional<QString> serverUrl() const;
    std::optional<QString> username() const;
    std::optional<QString> password() const;
    bool hasCredentials() const;
    // The current account whole ("" for what is not stored).
    Account account() const;
    // The current account as a short stable name, for the stores that keep what belongs to one
    // account (history, positions, favorites): hex of a hash of the server and user name, never the
    // password; empty when no account is stored.
    QString scope() const;
    static QString scopeOf(const QString &server, const QString &username);
    // The server address is stored unchanged; callers normalise it first.
    QCoro::Task<> saveCredentials(Account account);

    // Absent when nothing is stored or the stored text does not decode; never throws.
    std::optional<UserInfo> userInfo() const;
    void saveUserInfoMap(const QJsonObject &map);

    // A fresh list in stored order, with each record's password filled in ("" when none is known).
    QList<Playlist> playlists() const;
    QCoro::Task<> savePlaylists(QList<Playlist> list);
    // Adds the account to the playlists, or gives the one of the same server and user name this
    // password (and this nickname, unless it is empty).
    QCoro::Task<> rememberPlaylist(Account account, QString nickname);

    // Forgets every password held in memory and deletes every vault entry the program stored. The
    // vault's record of its entries is read before the task first waits, so the store can be
    // cleared as soon as this returns.
    QCoro::Task<> forgetAll();

    CredentialStore &credentials() { return m_credentials; }

signals:
    // Any value of the preferences store changed (the store's own signal).
    void changed();

private:
    using VaultEntry = QPair<QString, QString>; // server and user name: whose password

    void rememberPassword(const QString &key, const QString &password);
    std::optional<QList<Playlist>> storedPlaylists() const;
    void writePlaylists(const QList<Playlist> &list);
    std::optional<VaultEntry> currentAccount() const;
    QList<VaultEntry> referencedAccounts() const;
    QCoro::Task<> dropUnreferenced(QList<VaultEntry> before);
    QCoro::Task<> migrateStoredPasswords();

    PreferencesFile &m_store;
    CredentialStore m_credentials;
    QHash<QString, QString> m_passwords; // by CredentialStore::entryKey
};
