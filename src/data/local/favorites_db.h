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
// Entries are keyed type + "_" + id ("movie_123"); each value is the map "type", "stream_id",
// "name", "icon" (icon null when absent). Reads come from an in-memory copy and are immediate;
// writes go to the file first and then to the copy, each followed by changed().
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

    static QString key(const QString &type, qint64 id);

signals:
    void changed();

private:
    QString m_path;
    SqliteDatabase m_db;
    QMap<QString, QVariantMap> m_entries; // QString's operator< compares UTF-16 code units
};
