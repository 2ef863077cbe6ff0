#pragma once

#include "data/models/watch_history_item.h"

#include <QList>
#include <QObject>
#include <optional>

class PreferencesHelper;

// The titles the user opened most recently, newest first, at most 50, one list per account (the
// playlist's server and user), kept under "watch_history_list@" + SavedAccounts::scope() in the
// preferences store; a list kept by older runs under "watch_history_list" goes to the account
// stored at construction. Stream addresses are kept and given out without
// the user and password (StreamAddress::withoutCredentials); IptvRepository::playableStreamUrl
// makes them playable again for the current account. One instance per PreferencesHelper, owned by
// the helper's owner. UI thread only.
class WatchHistoryStore : public QObject {
    Q_OBJECT
public:
    static constexpr int maxEntries = 50;

    // Rewrites a stored history whose addresses still hold credentials (kept by older runs).
    explicit WatchHistoryStore(PreferencesHelper &preferences, QObject *parent = nullptr);

    // Sorted by timestamp, newest first. A damaged stored value reads as an empty history and stays
    // as it is until the next addItem replaces it.
    QList<WatchHistoryItem> getHistory() const;
    // Puts the item in front, replacing an entry with the same id and type. Throws AppError when the
    // store refuses the write (the in-memory copy has changed already).
    void addItem(const WatchHistoryItem &item);
    QList<WatchHistoryItem> getMoviesList() const;
    QList<WatchHistoryItem> getSeriesList() const;

signals:
    void changed();

private:
    // As stored, newest first; none when the stored value is damaged.
    std::optional<QList<WatchHistoryItem>> stored() const;
    QString storageKey() const; // of the current account
    void write(const QList<WatchHistoryItem> &items);
    QList<WatchHistoryItem> ofType(const QString &type) const;

    PreferencesHelper &m_preferences;
};
