#pragma once

#include "sqlite_wrapper.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// The user's favorite channels, movies and series: the "favorites" box, kept in a small SQLite
// file of its own so it survives logout and catalogue refreshes.
//
// Entries belong to the account they were made in (SavedAccounts::scope()) and are keyed
// scope + "/" + type + "_" + id ("3fa4…/movie_123"); only the current scope's are read and written,
// so two playlists whose ids name other titles never mix. Each value is the map "type",
// "stream_id", "name", "icon" (icon null when absent). Reads come from an in-memory copy and are
// immediate; writes go to the file first and then to the copy, each followed by changed().
// Use from the UI thread only.
class FavoritesDb : public QObject {
    Q_OBJECT
public:
    explicit FavoritesDb(QString path, QObject *parent = nullptr);
    ~FavoritesDb() override;

    // Opens or creates the file and loads the entries. Throws AppError when the file cannot be
    // opened: the program cannot start without it.
    void init();

    // Replaces an entry with the same key. Throws DatabaseError when the write fails.
    void addFavorite(const QString &type, qint64 id, const QString &name, const std::optional<QString> &icon);
    // Does nothing when there is no such entry. Throws DatabaseError when the write fails.
    void removeFavorite(const QString &type, qint64 id);

    Q_INVOKABLE bool isFavorite(const QString &type, qint64 id) const;
    // The values whose "type" is type, in ascending key order compared code unit by code unit
    // (movie_10 before movie_9).
    Q_INVOKABLE QVariantList getFavorites(const QString &type) const;

    // The account whose favorites are read and written from now on; "" (the start) for entries of
    // no account. Entries kept by older runs, of no account, go to the first account set.
    void setScope(const QString &scope);
    QString scope() const { return m_scope; }

    static QString key(const QString &type, qint64 id);

signals:
    void changed();

private:
    QString m_path;
    SqliteDatabase m_db;
    QString storedKey(const QString &type, qint64 id) const;

    QString m_scope;
    QMap<QString, QVariantMap> m_entries; // by stored key; QString's operator< compares UTF-16 code units
};
