#include "data/local/preferences_helper.h"

#include "core/errors/errors.h"
#include "core/utils/redaction.h"
#include "data/models/user_info.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>

namespace {

const QString kServerUrl = QStringLiteral("server_url");
const QString kUsername = QStringLiteral("username");
const QString kPassword = QStringLiteral("password");
const QString kUserInfoJson = QStringLiteral("user_info_json");
const QString kSavedPlaylists = QStringLiteral("saved_playlists");
const QString kAppLanguage = QStringLiteral("app_language");
const QString kDeviceType = QStringLiteral("device_type");
const QString kTimeFormat = QStringLiteral("time_format");
const QString kExternalPlayer = QStringLiteral("external_player");
const QString kParentalPin = QStringLiteral("parental_pin");
const QString kAllLiveCached = QStringLiteral("all_live_cached");
const QString kAllVodCached = QStringLiteral("all_vod_cached");
const QString kAllSeriesCached = QStringLiteral("all_series_cached");
const QString kLastDataUpdateMs = QStringLiteral("last_data_update_ms");
const QString kCacheAccount = QStringLiteral("cache_account");

const QString kServer = QStringLiteral("server");
const QString kNickname = QStringLiteral("nickname");

constexpr qint64 kCacheLifetimeMs = 86'400'000;

// A JSON string literal, quotes included.
QByteArray jsonString(const QString &text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QString keyOf(const QString &server, const QString &user) {
    return CredentialStore::entryKey(server, user);
}

} // namespace

PreferencesHelper::PreferencesHelper(const QString &settingsFile, QObject *parent)
    : QObject(parent)
    , m_file(settingsFile)
    , m_settings(settingsFile, QSettings::IniFormat)
    , m_credentials(m_settings) {}

PreferencesHelper::~PreferencesHelper() = default;

QCoro::Task<> PreferencesHelper::init() {
    const QFileInfo file(m_file);
    const QString folder = file.absolutePath();
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("The preferences folder cannot be created: ") + folder);
    const bool writable = file.exists() ? file.isWritable() : QFileInfo(folder).isWritable();
    if (!writable || file.isDir())
        throw AppError(QStringLiteral("The preferences store cannot be written: ") + m_file);
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError)
        throw AppError(QStringLiteral("The preferences store cannot be opened: ") + m_file);

    co_await migrateStoredPasswords();

    for (const auto &[server, user] : referencedAccounts()) {
        const QString key = keyOf(server, user);
        if (m_passwords.contains(key))
            continue;
        if (const auto password = co_await m_credentials.read(server, user))
            rememberPassword(key, *password);
    }
    emit changed();
}

// Older runs kept passwords in the store itself: they move to the vault and leave the store at once.
// The current account's value is applied last, so it wins over a playlist of the same account.
QCoro::Task<> PreferencesHelper::migrateStoredPasswords() {
    if (auto stored = storedPlaylists()) {
        QList<Account> moved;
        for (const Playlist &record : *stored) {
            if (!record.password)
                continue;
            const Account account{record.server, record.username};
            rememberPassword(keyOf(account.first, account.second), *record.password);
            if (!moved.contains(account))
                moved.append(account);
        }
        for (const auto &[server, user] : moved)
            co_await m_credentials.write(server, user, m_passwords.value(keyOf(server, user)));
        if (!moved.isEmpty()) {
            writePlaylists(*stored);
            persist();
        }
    }
    if (m_settings.contains(kPassword)) {
        const QString server = stringValue(kServerUrl);
        const QString user = stringValue(kUsername);
        const QString password = stringValue(kPassword);
        rememberPassword(keyOf(server, user), password);
        co_await m_credentials.write(server, user, password);
        m_settings.remove(kPassword);
        persist();
    }
}

// Every password the program holds is masked in logs and messages from then on, including those
// read at start-up, before any sign-in.
void PreferencesHelper::rememberPassword(const QString &key, const QString &password) {
    m_passwords.insert(key, password);
    Redaction::addSecret(password);
}

void PreferencesHelper::persist() {
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError)
        throw AppError(QStringLiteral("The preferences store refused a write: ") + m_file);
}

QString PreferencesHelper::stringValue(const QString &key) const {
    const QVariant value = m_settings.value(key);
    // A hand-edited INI value with unquoted commas reads as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

std::optional<QString> PreferencesHelper::serverUrl() const {
    if (!m_settings.contains(kServerUrl))
        return std::nullopt;
    return stringValue(kServerUrl);
}

std::optional<QString> PreferencesHelper::username() const {
    if (!m_settings.contains(kUsername))
        return std::nullopt;
    return stringValue(kUsername);
}

std::optional<PreferencesHelper::Account> PreferencesHelper::currentAccount() const {
    const auto server = serverUrl();
    const auto user = username();
    if (!server || !user)
        return std::nullopt;
    return Account{*server, *user};
}

std::optional<QString> PreferencesHelper::password() const {
    const auto account = currentAccount();
    if (!account)
        return std::nullopt;
    const auto it = m_passwords.constFind(keyOf(account->first, account->second));
    if (it == m_passwords.constEnd())
        return std::nullopt;
    return *it;
}

bool PreferencesHelper::hasCredentials() const {
    const auto server = serverUrl();
    const auto user = username();
    const auto pass = password();
    return server && user && pass && !server->isEmpty() && !user->isEmpty() && !pass->isEmpty();
}

QCoro::Task<> PreferencesHelper::saveCredentials(QString server, QString username, QString password) {
    const auto before = referencedAccounts();
    m_settings.setValue(kServerUrl, server);
    m_settings.setValue(kUsername, username);
    rememberPassword(keyOf(server, username), password);
    emit changed();
    persist();
    co_await m_credentials.write(server, username, password);
    co_await dropUnreferenced(before);
}

std::optional<UserInfo> PreferencesHelper::userInfo() const {
    if (!m_settings.contains(kUserInfoJson))
        return std::nullopt;
    QJsonParseError error;
    const auto doc = QJsonDocument::fromJson(stringValue(kUserInfoJson).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    try {
        return UserInfo::fromJson(doc.object());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void PreferencesHelper::saveUserInfoMap(const QJsonObject &map) {
    m_settings.setValue(kUserInfoJson, QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact)));
    emit changed();
    persist();
}

// Absent when the key is missing or its value is not an array of objects with string members.
std::optional<QList<Playlist>> PreferencesHelper::storedPlaylists() const {
    if (!m_settings.contains(kSavedPlaylists))
        return std::nullopt;
    QJsonParseError error;
    const auto doc = QJsonDocument::fromJson(stringValue(kSavedPlaylists).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<Playlist> list;
    for (const auto &element : doc.array()) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it->isString())
                return std::nullopt;
        }
        Playlist record{object.value(kServer).toString(), object.value(kUsername).toString(), std::nullopt,
                        object.value(kNickname).toString()};
        if (object.contains(kPassword))
            record.password = object.value(kPassword).toString();
        list.append(record);
    }
    return list;
}

QList<Playlist> PreferencesHelper::playlists() const {
    QList<Playlist> list = storedPlaylists().value_or(QList<Playlist>{});
    for (Playlist &record : list)
        record.password = m_passwords.value(keyOf(record.server, record.username));
    return list;
}

// Members in the order "server", "username", "nickname"; the password never goes into the store.
void PreferencesHelper::writePlaylists(const QList<Playlist> &list) {
    QByteArray text = "[";
    for (const Playlist &record : list) {
        if (text.size() > 1)
            text += ',';
        text += "{\"server\":" + jsonString(record.server) + ",\"username\":" + jsonString(record.username) +
                ",\"nickname\":" + jsonString(record.nickname) + '}';
    }
    text += ']';
    m_settings.setValue(kSavedPlaylists, QString::fromUtf8(text));
}

QCoro::Task<> PreferencesHelper::savePlaylists(QList<Playlist> list) {
    const auto before = referencedAccounts();
    QList<Account> withPassword;
    for (const Playlist &record : list) {
        if (!record.password)
            continue;
        const Account account{record.server, record.username};
        rememberPassword(keyOf(account.first, account.second), *record.password);
        if (!withPassword.contains(account))
            withPassword.append(account);
    }
    writePlaylists(list);
    emit changed();
    for (const auto &[server, user] : withPassword)
        co_await m_credentials.write(server, user, m_passwords.value(keyOf(server, user)));
    persist();
    co_await dropUnreferenced(before);
}

QList<PreferencesHelper::Account> PreferencesHelper::referencedAccounts() const {
    QList<Account> accounts;
    if (const auto current = currentAccount())
        accounts.append(*current);
    for (const Playlist &record : storedPlaylists().value_or(QList<Playlist>{})) {
        const Account account{record.server, record.username};
        if (!accounts.contains(account))
            accounts.append(account);
    }
    return accounts;
}

// Passwords of accounts that neither the current account nor any playlist names any more.
QCoro::Task<> PreferencesHelper::dropUnreferenced(QList<Account> before) {
    const auto after = referencedAccounts();
    for (const auto &[server, user] : before) {
        if (after.contains(Account{server, user}))
            continue;
        m_passwords.remove(keyOf(server, user));
        co_await m_credentials.remove(server, user);
    }
}

void PreferencesHelper::write(const QString &key, const QVariant &value) {
    m_settings.setValue(key, value);
    emit changed();
    persist();
}

QString PreferencesHelper::language() const {
    return m_settings.contains(kAppLanguage) ? stringValue(kAppLanguage) : QStringLiteral("en");
}

void PreferencesHelper::setLanguage(const QString &value) {
    write(kAppLanguage, value);
}

QString PreferencesHelper::deviceType() const {
    return m_settings.contains(kDeviceType) ? stringValue(kDeviceType) : QStringLiteral("mobile");
}

void PreferencesHelper::setDeviceType(const QString &value) {
    write(kDeviceType, value);
}

QString PreferencesHelper::timeFormat() const {
    return m_settings.contains(kTimeFormat) ? stringValue(kTimeFormat) : QStringLiteral("24h");
}

void PreferencesHelper::setTimeFormat(const QString &value) {
    write(kTimeFormat, value);
}

QString PreferencesHelper::externalPlayer() const {
    return m_settings.contains(kExternalPlayer) ? stringValue(kExternalPlayer) : QStringLiteral("default");
}

void PreferencesHelper::setExternalPlayer(const QString &value) {
    write(kExternalPlayer, value);
}

std::optional<QString> PreferencesHelper::parentalPin() const {
    if (!m_settings.contains(kParentalPin))
        return std::nullopt;
    return stringValue(kParentalPin);
}

void PreferencesHelper::setParentalPin(const QString &value) {
    write(kParentalPin, value);
}

bool PreferencesHelper::allLiveCached() const {
    return m_settings.value(kAllLiveCached, false).toBool();
}

void PreferencesHelper::setAllLiveCached() {
    write(kAllLiveCached, true);
}

bool PreferencesHelper::allVodCached() const {
    return m_settings.value(kAllVodCached, false).toBool();
}

void PreferencesHelper::setAllVodCached() {
    write(kAllVodCached, true);
}

bool PreferencesHelper::allSeriesCached() const {
    return m_settings.value(kAllSeriesCached, false).toBool();
}

void PreferencesHelper::setAllSeriesCached() {
    write(kAllSeriesCached, true);
}

QString PreferencesHelper::cacheAccount() const {
    return m_settings.value(kCacheAccount).toString();
}

void PreferencesHelper::resetCatalogueState(const QString &cacheAccount) {
    m_settings.setValue(kCacheAccount, cacheAccount);
    for (const QString &key : {kAllLiveCached, kAllVodCached, kAllSeriesCached, kLastDataUpdateMs})
        m_settings.remove(key);
    emit changed();
    persist();
}

qint64 PreferencesHelper::lastDataUpdateMs() const {
    bool ok = false;
    const qint64 ms = m_settings.value(kLastDataUpdateMs).toLongLong(&ok);
    return ok ? ms : 0;
}

void PreferencesHelper::setLastDataUpdateMs(qint64 ms) {
    write(kLastDataUpdateMs, ms);
}

bool PreferencesHelper::isCacheExpired() const {
    using namespace std::chrono;
    const auto now = floor<milliseconds>(time_point_cast<microseconds>(system_clock::now()));
    return isCacheExpired(now.time_since_epoch().count());
}

bool PreferencesHelper::isCacheExpired(qint64 nowMs) const {
    const qint64 last = lastDataUpdateMs();
    if (last == 0)
        return true;
    return nowMs - last > kCacheLifetimeMs;
}

QCoro::Task<> PreferencesHelper::clearAll() {
    m_passwords.clear();
    // The credential store takes its record of entries before its first wait, so the store can be
    // cleared right after the call.
    auto deleting = m_credentials.clearAll();
    m_settings.clear();
    m_settings.sync();
    emit changed();
    co_await deleting;
    persist();
}
