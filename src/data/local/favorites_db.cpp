/*
 * Keeps favorites as rows of the table box and mirrors them in m_entries under the same keys.
 * init() must come first, as it opens the database and fills the map; lookups then use the map
 * alone. A change runs its SQL before touching the map, so a write that throws leaves the two in
 * step. A non-empty scope becomes the prefix of the keys storedKey() builds, which is how one
 * table serves several accounts.
 */
#include "favorites_db.h"

#include "core/utils/log_categories.h"

#include "core/errors/errors.h"
#include "data/models/json_text_writer.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QVariantMap entry(const QString &type, qint64 id, const QString &name, const std::optional<QString> &icon) {
    return {{QStringLiteral("type"), type},
            {QStringLiteral("stream_id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("icon"), icon ? QVariant(*icon) : QVariant()}};
}

// The file's form of what entry() builds for the map. init() reads these field names back, so all
// three must agree on them.
QByteArray valueText(const QString &type, qint64 id, const QString &name,
                     const std::optional<QString> &icon) {
    QByteArray text;
    JsonTextWriter writer(text);
    writer.beginObject();
    writer.key("type");
    writer.value(type);
    writer.key("stream_id");
    writer.value(id);
    writer.key("name");
    writer.value(name);
    writer.key("icon");
    writer.value(icon);
    writer.endObject();
    return text;
}

} // namespace

FavoritesDb::FavoritesDb(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path)) {}

FavoritesDb::~FavoritesDb() = default;

void FavoritesDb::init() {
    try {
        m_db = SqliteDatabase(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
        m_db.exec("CREATE TABLE IF NOT EXISTS box (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
        SqliteStatement rows = m_db.prepare("SELECT key, value FROM box");
        m_entries.clear();
        while (rows.step()) {
            const QJsonObject value = QJsonDocument::fromJson(rows.columnUtf8(1).toByteArray()).object();
            // Text that is not a JSON object parses to an empty one; such a row is left out of the
            // map but stays in the file.
            if (value.isEmpty()) {
                qCWarning(lcStore) << "FavoritesDb: skipping an unreadable entry" << rows.columnText(0);
                continue;
            }
            const QJsonValue icon = value.value(QLatin1String("icon"));
            // Missing fields become an empty type or name and id 0; an icon that is not a string
            // counts as absent.
            m_entries.insert(rows.columnText(0),
                             entry(value.value(QLatin1String("type")).toString(),
                                   value.value(QLatin1String("stream_id")).toInteger(),
                                   value.value(QLatin1String("name")).toString(),
                                   icon.isString() ? std::optional<QString>(icon.toString()) : std::nullopt));
        }
    } catch (const AppError &e) {
        m_db = SqliteDatabase();
        throw AppError(QStringLiteral("Cannot open the favorites store %1: %2").arg(m_path, e.message()));
    }
}

void FavoritesDb::addFavorite(const QString &type, qint64 id, const QString &name,
                              const std::optional<QString> &icon) {
    if (!m_db)
        throw DatabaseError(QStringLiteral("FavoritesDb: not open"));
    const QString entryKey = storedKey(type, id);
    const QByteArray value = valueText(type, id, name, icon);
    SqliteStatement insert = m_db.prepare("INSERT OR REPLACE INTO box (key, value) VALUES (?, ?)");
    insert.bind(1, entryKey);
    insert.bindUtf8(2, value);
    insert.step();
    m_entries.insert(entryKey, entry(type, id, name, icon));
    emit changed();
}

void FavoritesDb::removeFavorite(const QString &type, qint64 id) {
    const QString entryKey = storedKey(type, id);
    // Before init() the map is empty, so this also returns before the unopened database is used.
    if (!m_entries.contains(entryKey))
        return;
    SqliteStatement remove = m_db.prepare("DELETE FROM box WHERE key = ?");
    remove.bind(1, entryKey);
    remove.step();
    m_entries.remove(entryKey);
    emit changed();
}

bool FavoritesDb::isFavorite(const QString &type, qint64 id) const {
    return m_entries.contains(storedKey(type, id));
}

QVariantList FavoritesDb::getFavorites(const QString &type) const {
    // The scope's keys are one run of the ordered map, in the order of their type_id part.
    const QString front = m_scope.isEmpty() ? QString() : m_scope + u'/';
    QVariantList favorites;
    // With scope a1 the walk starts at a1/ and stops at the first key outside it. Without a scope
    // the prefix is empty and the whole map is walked, so the slash test below drops the accounts'
    // keys; a type must therefore contain no slash.
    for (auto it = m_entries.lowerBound(front); it != m_entries.cend() && it.key().startsWith(front); ++it) {
        if (!m_scope.isEmpty() || !it.key().contains(u'/')) {
            if (it.value().value(QStringLiteral("type")).toString() == type)
                favorites.append(it.value());
        }
    }
    return favorites;
}

QString FavoritesDb::storedKey(const QString &type, qint64 id) const {
    return m_scope.isEmpty() ? key(type, id) : m_scope + u'/' + key(type, id);
}

void FavoritesDb::setScope(const QString &scope) {
    if (scope == m_scope)
        return;
    m_scope = scope;
    // Needs init() to have run: before it there is nothing to move, and setting the same scope
    // again later returns above.
    if (!m_scope.isEmpty() && m_db) {
        QStringList unowned;
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (!it.key().contains(u'/'))
                unowned.append(it.key());
        }
        if (!unowned.isEmpty()) {
            try {
                SqliteTransaction transaction(m_db);
                // With scope a1, movie_7 becomes a1/movie_7; if the account already has that key,
                // the unowned row replaces it.
                SqliteStatement move = m_db.prepare("UPDATE OR REPLACE box SET key = ? WHERE key = ?");
                for (const QString &old : std::as_const(unowned)) {
                    move.bind(1, m_scope + u'/' + old);
                    move.bind(2, old);
                    move.step();
                    // SQLite refuses new bindings on a statement that has been stepped and not
                    // reset.
                    move.reset();
                }
                transaction.commit();
                // The map follows only after the commit, so a failed move leaves its keys matching
                // the file.
                for (const QString &old : std::as_const(unowned))
                    m_entries.insert(m_scope + u'/' + old, m_entries.take(old));
            } catch (const AppError &e) {
                // Kept as they are, and offered again at the next start.
                qCWarning(lcStore).noquote()
                    << "FavoritesDb: entries not moved to the account: " + e.message();
            }
        }
    }
    // Sent even when no entry moved, since the answers of isFavorite() and getFavorites() depend
    // on the scope.
    emit changed();
}

QString FavoritesDb::key(const QString &type, qint64 id) {
    return type + u'_' + QString::number(id);
}
