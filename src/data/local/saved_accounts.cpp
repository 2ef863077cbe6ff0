/*
 * Keeps the current account and the playlists in the preferences store, and their passwords in the
 * credential vault with a copy in m_passwords. load() first moves passwords found in the store to
 * the vault, then reads those still missing; the getters afterwards need only the store and the
 * copy. saveCredentials() and savePlaylists() note which accounts are referenced before they
 * change the store, and afterwards drop the passwords of those no longer named. An account named
 * both as current and in a playlist has one shared password.
 */
#include "data/local/saved_accounts.h"

#include "core/utils/redaction.h"
#include "data/local/preferences_file.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Keys in the INI file: renaming one would lose what is already stored under it. The user name and
// password keys also name members of a playlist record.
const QString kServerUrl = QStringLiteral("server_url");
const QString kUsername = QStringLiteral("username");
const QString kPassword = QStringLiteral("password");
const QString kUserInfoJson = QStringLiteral("user_info_json");
const QString kSavedPlaylists = QStringLiteral("saved_playlists");

// Members of a playlist record only, not keys of the file.
const QString kServer = QStringLiteral("server");
const QString kNickname = QStringLiteral("nickname");

// A JSON string literal, quotes included.
QByteArray jsonString(const QString &text) {
    // The text is wrapped in an array so that Qt does the escaping, and the two brackets are cut
    // off: ["a"] becomes "a", still in its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QString keyOf(const QString &server, const QString &user) {
    return CredentialStore::entryKey(server, user);
}

} // namespace

SavedAccounts::SavedAccounts(PreferencesFile &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_credentials(store.settings()) {
    connect(&m_store, &PreferencesFile::changed, this, &SavedAccounts::changed);
}

SavedAccounts::~SavedAccounts() = default;

QCoro::Task<> SavedAccounts::load() {
    // Runs first, so that the passwords it moves are already in m_passwords and need no read from
    // the vault.
    co_await migrateStoredPasswords();

    for (const auto &[server, user] : referencedAccounts()) {
        const QString key = keyOf(server, user);
        if (m_passwords.contains(key))
            continue;
        // An account the vault has no password for stays out of m_passwords, and password() then
        // gives nothing for it.
        if (const auto password = co_await m_credentials.read(server, user))
            rememberPassword(key, *password);
    }
}

// Older runs kept passwords in the store itself: they move to the vault and leave the store at once.
// The current account's value is applied last, so it wins over a playlist of the same account.
QCoro::Task<> SavedAccounts::migrateStoredPasswords() {
    // A list that cannot be parsed gives no value here and is left in the store as it is.
    if (auto stored = storedPlaylists()) {
        QList<VaultEntry> moved;
        for (const Playlist &record : *stored) {
            if (!record.password)
                continue;
            const VaultEntry account{record.server, record.username};
            // When two records name the same account the later password wins; the account is
            // listed once, so the vault is written once, with that last value.
            rememberPassword(keyOf(account.first, account.second), *record.password);
            if (!moved.contains(account))
                moved.append(account);
        }
        // The vault is written before the store is rewritten: if a write throws, the store still
        // holds the passwords and the next load() can move them.
        for (const auto &[server, user] : moved)
            co_await m_credentials.write(server, user, m_passwords.value(keyOf(server, user)));
        if (!moved.isEmpty()) {
            // Writing the list again is what removes the passwords, as writePlaylists() leaves
            // them out.
            writePlaylists(*stored);
            m_store.persist();
        }
    }
    QSettings &settings = m_store.settings();
    if (settings.contains(kPassword)) {
        const QString server = m_store.stringValue(kServerUrl);
        const QString user = m_store.stringValue(kUsername);
        const QString password = m_store.stringValue(kPassword);
        rememberPassword(keyOf(server, user), password);
        co_await m_credentials.write(server, user, password);
        // Removed only after the vault has taken the password, for the same reason as with the
        // playlists.
        settings.remove(kPassword);
        m_store.persist();
    }
}

// Every password the program holds is masked in logs and messages from then on, including those
// read at start-up, before any sign-in.
void SavedAccounts::rememberPassword(const QString &key, const QString &password) {
    m_passwords.insert(key, password);
    Redaction::addSecret(password);
}

// No value means the key is missing; a key stored with empty text gives an empty string.
// username() makes the same distinction.
std::optional<QString> SavedAccounts::serverUrl() const {
    if (!m_store.settings().contains(kServerUrl))
        return std::nullopt;
    return m_store.stringValue(kServerUrl);
}

std::optional<QString> SavedAccounts::username() const {
    if (!m_store.settings().contains(kUsername))
        return std::nullopt;
    return m_store.stringValue(kUsername);
}

// Both keys must be present, but either may hold empty text.
std::optional<SavedAccounts::VaultEntry> SavedAccounts::currentAccount() const {
    const auto server = serverUrl();
    const auto user = username();
    if (!server || !user)
        return std::nullopt;
    return VaultEntry{*server, *user};
}

std::optional<QString> SavedAccounts::password() const {
    const auto account = currentAccount();
    if (!account)
        return std::nullopt;
    const auto it = m_passwords.constFind(keyOf(account->first, account->second));
    if (it == m_passwords.constEnd())
        return std::nullopt;
    return *it;
}

bool SavedAccounts::hasCredentials() const {
    const auto server = serverUrl();
    const auto user = username();
    const auto pass = password();
    // Stricter than the getters: a part that is stored but empty does not count as a credential.
    return server && user && pass && !server->isEmpty() && !user->isEmpty() && !pass->isEmpty();
}

// Missing parts become empty strings, so a caller cannot tell missing from empty here;
// hasCredentials() answers whether the account is complete.
Account SavedAccounts::account() const {
    return {serverUrl().value_or(QString()), username().value_or(QString()), password().value_or(QString())};
}

// The account is taken by value because the coroutine suspends, and a reference to the caller's
// object might not last until it resumes.
QCoro::Task<> SavedAccounts::saveCredentials(Account account) {
    const auto &[server, username, password] = account;
    // Taken before the store changes, as the old account can no longer be read from it afterwards.
    const auto before = referencedAccounts();
    // The sign-in reply kept belongs to the account it came with.
    if (serverUrl() != server || this->username() != username)
        m_store.settings().remove(kUserInfoJson);
    m_store.settings().setValue(kServerUrl, server);
    m_store.settings().setValue(kUsername, username);
    // In memory before announce(), so that listeners who ask for the password get the new one
    // while the vault is still to be written.
    rememberPassword(keyOf(server, username), password);
    m_store.announce();
    m_store.persist();
    co_await m_credentials.write(server, username, password);
    // After a change from account A to B, A's password is deleted unless a playlist still names A.
    co_await dropUnreferenced(before);
}

QCoro::Task<> SavedAccounts::rememberPlaylist(Account account, QString nickname) {
    QList<Playlist> list = playlists();
    // Server and user name together identify a playlist. A known one keeps its place in the list,
    // and its nickname too unless a new one is given.
    const auto same = std::find_if(list.begin(), list.end(), [&](const Playlist &p) {
        return p.server == account.server && p.username == account.username;
    });
    if (same == list.end()) {
        list << Playlist{account.server, account.username, account.password, nickname};
    } else {
        same->password = account.password;
        if (!nickname.isEmpty())
            same->nickname = nickname;
    }
    co_await savePlaylists(std::move(list));
}

QString SavedAccounts::scopeOf(const QString &server, const QString &username) {
    // The line break keeps the two parts distinct: without it, "ab" with "c" and "a" with "bc"
    // would give the same scope.
    const QByteArray owner = (server + u'\n' + username).toUtf8();
    // The first 16 hex digits are 8 bytes of the hash. Data filed under a scope is found again
    // only while this formula stays the same.
    return QString::fromLatin1(QCryptographicHash::hash(owner, QCryptographicHash::Sha256).toHex().left(16));
}

QString SavedAccounts::scope() const {
    const auto server = serverUrl();
    const auto user = username();
    if (!server || !user || user->isEmpty())
        return {};
    return scopeOf(*server, *user);
}

// Text that is missing, does not parse, is not an object or is refused by UserInfo::fromJson() all
// ends as no value, so callers need no error handling.
std::optional<UserInfo> SavedAccounts::userInfo() const {
    if (!m_store.settings().contains(kUserInfoJson))
        return std::nullopt;
    QJsonParseError error;
    const auto doc = QJsonDocument::fromJson(m_store.stringValue(kUserInfoJson).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    try {
        return UserInfo::fromJson(doc.object());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void SavedAccounts::saveUserInfoMap(const QJsonObject &map) {
    m_store.settings().setValue(kUserInfoJson,
                                QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact)));
    // Listeners are told before the write is checked, so they have already seen the new value if
    // persist() throws.
    m_store.announce();
    m_store.persist();
}

// Absent when the key is missing or its value is not an array of objects with string members.
std::optional<QList<Playlist>> SavedAccounts::storedPlaylists() const {
    if (!m_store.settings().contains(kSavedPlaylists))
        return std::nullopt;
    QJsonParseError error;
    const auto doc = QJsonDocument::fromJson(m_store.stringValue(kSavedPlaylists).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<Playlist> list;
    for (const auto &element : doc.array()) {
        // One malformed element rejects the whole list, not just itself.
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it->isString())
                return std::nullopt;
        }
        // Missing members become empty strings. The password alone keeps the difference between
        // missing and empty, which tells migrateStoredPasswords() whether there is something to
        // move.
        Playlist record{object.value(kServer).toString(), object.value(kUsername).toString(), std::nullopt,
                        object.value(kNickname).toString()};
        if (object.contains(kPassword))
            record.password = object.value(kPassword).toString();
        list.append(record);
    }
    return list;
}

// The store supplies the records and m_passwords their passwords; one still in the stored text is
// not used.
QList<Playlist> SavedAccounts::playlists() const {
    QList<Playlist> list = storedPlaylists().value_or(QList<Playlist>{});
    for (Playlist &record : list)
        record.password = m_passwords.value(keyOf(record.server, record.username));
    return list;
}

// Members in the order "server", "username", "nickname"; the password never goes into the store.
void SavedAccounts::writePlaylists(const QList<Playlist> &list) {
    // Put together by hand because QJsonObject sorts its members by name and would not keep this
    // order.
    QByteArray text = "[";
    for (const Playlist &record : list) {
        // A size of 1 is the opening bracket alone, so the first record gets no comma; an empty
        // list becomes [].
        if (text.size() > 1)
            text += ',';
        text += "{\"server\":" + jsonString(record.server) + ",\"username\":" + jsonString(record.username) +
                ",\"nickname\":" + jsonString(record.nickname) + '}';
    }
    text += ']';
    m_store.settings().setValue(kSavedPlaylists, QString::fromUtf8(text));
}

QCoro::Task<> SavedAccounts::savePlaylists(QList<Playlist> list) {
    const auto before = referencedAccounts();
    QList<VaultEntry> withPassword;
    for (const Playlist &record : list) {
        // A record without a password leaves the one already known for its account as it is.
        if (!record.password)
            continue;
        const VaultEntry account{record.server, record.username};
        rememberPassword(keyOf(account.first, account.second), *record.password);
        // An account listed twice is written to the vault once, with the last password given for
        // it.
        if (!withPassword.contains(account))
            withPassword.append(account);
    }
    writePlaylists(list);
    m_store.announce();
    for (const auto &[server, user] : withPassword)
        co_await m_credentials.write(server, user, m_passwords.value(keyOf(server, user)));
    m_store.persist();
    // The new list is in the store by now, so an account that was only in the old one counts as
    // unreferenced.
    co_await dropUnreferenced(before);
}

// Read from the store each time, the current account first and each account once, so a call before
// a change and one after it can be compared.
QList<SavedAccounts::VaultEntry> SavedAccounts::referencedAccounts() const {
    QList<VaultEntry> accounts;
    if (const auto current = currentAccount())
        accounts.append(*current);
    for (const Playlist &record : storedPlaylists().value_or(QList<Playlist>{})) {
        const VaultEntry account{record.server, record.username};
        if (!accounts.contains(account))
            accounts.append(account);
    }
    return accounts;
}

// Passwords of accounts that neither the current account nor any playlist names any more.
QCoro::Task<> SavedAccounts::dropUnreferenced(QList<VaultEntry> before) {
    // Asked again after the change: an account dropped from one place may still be named in
    // another and then keeps its password.
    const auto after = referencedAccounts();
    for (const auto &[server, user] : before) {
        if (after.contains(VaultEntry{server, user}))
            continue;
        m_passwords.remove(keyOf(server, user));
        co_await m_credentials.remove(server, user);
    }
}

QCoro::Task<> SavedAccounts::forgetAll() {
    // This is not a coroutine, so the passwords in memory are gone when the call returns; the
    // caller awaits the returned task for the vault.
    m_passwords.clear();
    return m_credentials.clearAll();
}
