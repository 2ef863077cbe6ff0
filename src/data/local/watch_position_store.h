#pragma once

#include <QObject>
#include <QString>
#include <optional>

class PreferencesHelper;

// Resume positions and durations per stream address and account, in whole seconds, kept in the
// preferences store under "wp@" + S + "_" + K and "wd@" + S + "_" + K (S: SavedAccounts::scope(),
// K: positionKey). Variants of a stream that differ only in their final extension share one entry;
// the key never holds the user or the password. Two playlists of one server keep their positions
// apart, as the same id names another title in each. One instance per PreferencesHelper. UI thread
// only.
class WatchPositionStore : public QObject {
    Q_OBJECT
public:
    // Drops the entries of older runs, whose keys held the address with its credentials.
    explicit WatchPositionStore(PreferencesHelper &preferences, QObject *parent = nullptr);

    std::optional<int> getPosition(const QString &address) const;
    std::optional<int> getDuration(const QString &address) const;
    // How far the stream was watched: position ÷ duration in [0, 1] when both are stored and the
    // duration is positive, else none (no progress bar).
    std::optional<double> progress(const QString &address) const;
    // A position worth resuming: stored and beyond the first 10 seconds.
    bool hasPosition(const QString &address) const;
    // Positions under 10 s are not kept; a duration only when it is known (> 0). Throws AppError
    // when the store refuses the write.
    void savePosition(const QString &address, int positionSeconds, int durationSeconds);
    void removePosition(const QString &address);
    // Re-reads the persistent copy, to see positions written elsewhere since it was loaded.
    void reload();

    // The address cut before its last "." when that comes after the last "/".
    static QString normalizeAddress(const QString &address);
    // base64url (with "=" fill) of the UTF-8 bytes of the address without its credentials
    // (StreamAddress::withoutCredentials), normalised.
    static QString positionKey(const QString &address);

private:
    void dropKeysWithCredentials();
    void adoptUnownedKeys();
    QString settingsKey(const char *kind, const QString &address) const;
    QString positionSettingsKey(const QString &address) const;
    QString durationSettingsKey(const QString &address) const;
    std::optional<int> intValue(const QString &key) const;

    PreferencesHelper &m_preferences;
};
