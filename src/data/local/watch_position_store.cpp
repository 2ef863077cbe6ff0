/*
 * Stores resume positions and durations as separate integer entries in the preferences store. An
 * address becomes a key by losing its credentials and its extension, being base64url-encoded, and
 * gaining a kind and the current account's scope. Reads and writes build the key the same way, so
 * one account does not see another's entries. Construction first removes and then renames entries
 * left without an account.
 */
#include "data/local/watch_position_store.h"

#include "core/utils/log_categories.h"

#include "core/utils/stream_address.h"
#include "data/local/preferences_helper.h"
#include "data/local/saved_accounts.h"

#include <QDebug>
#include <exception>

// "wp_" + K for positions kept before they belonged to an account, "wp@" + scope + "_" + K after
// ("@" is no base64url character, so the two forms never meet).
QString WatchPositionStore::settingsKey(const char *kind, const QString &address) const {
    const QString scope = m_preferences.accounts().scope();
    const QString front = QLatin1String(kind) + (scope.isEmpty() ? QStringLiteral("_") : u'@' + scope + u'_');
    return front + positionKey(address);
}

QString WatchPositionStore::positionSettingsKey(const QString &address) const {
    return settingsKey("wp", address);
}

QString WatchPositionStore::durationSettingsKey(const QString &address) const {
    return settingsKey("wd", address);
}

WatchPositionStore::WatchPositionStore(PreferencesHelper &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences) {
    // The order matters: adoption renames "wp_" keys to "wp@" ones, which the credential check
    // does not match, so adopting first would carry old credentials along.
    dropKeysWithCredentials();
    adoptUnownedKeys();
}

// Positions of older runs belong to no account: the one stored now takes them.
void WatchPositionStore::adoptUnownedKeys() {
    const QString scope = m_preferences.accounts().scope();
    if (scope.isEmpty())
        return;
    QSettings &settings = m_preferences.settings();
    bool moved = false;
    for (const QString &key : settings.allKeys()) {
        if (!key.startsWith(QLatin1String("wp_")) && !key.startsWith(QLatin1String("wd_")))
            continue;
        // "wp_aHR0" with scope "ab12" splits into "wp" and "_aHR0" and becomes "wp@ab12_aHR0".
        const QString owned = key.left(2) + u'@' + scope + key.mid(2);
        // A value the account already has is kept, and the unowned one is discarded.
        if (!settings.contains(owned))
            settings.setValue(owned, settings.value(key));
        settings.remove(key);
        moved = true;
    }
    if (!moved)
        return;
    try {
        m_preferences.persist();
    } catch (const std::exception &error) {
        qCWarning(lcStore).noquote() << "WatchPositionStore:" << error.what(); // the next write persists it
    }
}

// Old keys cannot be carried over (the account they were for is not known), and keeping them would
// keep the password in the file.
void WatchPositionStore::dropKeysWithCredentials() {
    QSettings &settings = m_preferences.settings();
    bool dropped = false;
    for (const QString &key : settings.allKeys()) {
        if (!key.startsWith(QLatin1String("wp_")) && !key.startsWith(QLatin1String("wd_")))
            continue;
        // The three characters "wp_" or "wd_" are cut off before decoding. Strict decoding fails
        // on a character outside the alphabet, and such a key is left alone.
        const auto decoded = QByteArray::fromBase64Encoding(
            key.mid(3).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            continue;
        const QString address = QString::fromUtf8(*decoded);
        if (StreamAddress::withoutCredentials(address) != address) {
            settings.remove(key);
            dropped = true;
        }
    }
    if (!dropped)
        return;
    try {
        m_preferences.persist();
    } catch (const std::exception &error) {
        // The next write persists the removal.
        qCWarning(lcStore).noquote() << "WatchPositionStore:" << error.what();
    }
}

QString WatchPositionStore::normalizeAddress(const QString &address) {
    const qsizetype lastDot = address.lastIndexOf(QLatin1Char('.'));
    const qsizetype lastSlash = address.lastIndexOf(QLatin1Char('/'));
    // "movie/12.mkv" becomes "movie/12"; in "a.b/live/12" the last dot comes before the last
    // slash, so nothing is cut.
    if (lastDot >= 0 && lastDot > lastSlash)
        return address.left(lastDot);
    return address;
}

QString WatchPositionStore::positionKey(const QString &address) {
    const QString plain = normalizeAddress(StreamAddress::withoutCredentials(address));
    // The URL variant of base64 uses "-" and "_" in place of "+" and "/"; QSettings would read a
    // "/" in a key as a group separator.
    return QString::fromLatin1(plain.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<int> WatchPositionStore::intValue(const QString &key) const {
    const QSettings &settings = m_preferences.settings();
    if (!settings.contains(key))
        return std::nullopt;
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    // A value that is not an integer counts as absent rather than as 0.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<int> WatchPositionStore::getPosition(const QString &address) const {
    return intValue(positionSettingsKey(address));
}

std::optional<int> WatchPositionStore::getDuration(const QString &address) const {
    return intValue(durationSettingsKey(address));
}

std::optional<double> WatchPositionStore::progress(const QString &address) const {
    if (address.isEmpty())
        return std::nullopt;
    const std::optional<int> position = getPosition(address);
    const std::optional<int> duration = getDuration(address);
    if (!position || !duration || *duration <= 0)
        return std::nullopt;
    // The cast avoids integer division: 30 of 120 seconds gives 0.25, not 0. A position past the
    // end, such as 130 of 120, is held at 1.
    return qBound(0.0, double(*position) / *duration, 1.0);
}

bool WatchPositionStore::hasPosition(const QString &address) const {
    const auto position = getPosition(address);
    // Exactly 10 is stored by savePosition() but does not count here.
    return position && *position > 10;
}

void WatchPositionStore::savePosition(const QString &address, int positionSeconds, int durationSeconds) {
    // An earlier entry stays as it is: saving 5 after 300 leaves 300.
    if (positionSeconds < 10)
        return;
    QSettings &settings = m_preferences.settings();
    settings.setValue(positionSettingsKey(address), positionSeconds);
    // An unknown duration leaves the one stored earlier in place.
    if (durationSeconds > 0)
        settings.setValue(durationSettingsKey(address), durationSeconds);
    m_preferences.persist();
}

void WatchPositionStore::removePosition(const QString &address) {
    QSettings &settings = m_preferences.settings();
    settings.remove(positionSettingsKey(address));
    // Both entries go together; a duration left behind would be paired with the next position
    // saved without one.
    settings.remove(durationSettingsKey(address));
    m_preferences.persist();
}

void WatchPositionStore::reload() {
    // sync() also writes out unsaved changes, besides reading in those made elsewhere.
    m_preferences.settings().sync();
}
