#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>
#include <memory>
#include <vector>

class IndexBlobReader;
class SqliteDatabase;

// The names of one catalogue table in rowid order (the order a scan of the table gives), kept in
// memory so that a "name contains" search reads a few megabytes instead of every stored record.
// Matches what SQLite's LIKE '%text%' finds: ASCII letters in either case, everything else as it
// is. It describes the table as it was at `generation` and is worth nothing once the table has
// changed.
class NameIndex {
public:
    // The first bytes of a kept index: its kind and layout.
    static constexpr QByteArrayView kSavedTag{"velomar name index 1\n"};
    // How the index is named where it is kept in the cache file.
    static constexpr const char *kSavedAs = "names";
    // Reads the names of `table` (a constant table name).
    static std::shared_ptr<const NameIndex> build(SqliteDatabase &db, const char *table, quint64 generation);
    // The index as bytes to keep in the cache file, and back; load() gives null for bytes that are
    // not a whole, consistent index.
    QByteArray save() const;
    static std::shared_ptr<const NameIndex> load(IndexBlobReader &bytes, quint64 generation);
    quint64 generation() const { return m_generation; }
    // The rowids of the names containing `text`, in rowid order, the first `offset` skipped.
    QList<qint64> find(QByteArrayView utf8Text, int limit, int offset) const;
    // ASCII upper-case letters to lower case, the rest untouched.
    static QByteArray fold(QByteArrayView utf8);

private:
    quint64 m_generation = 0;
    std::vector<qint64> m_ids;
    std::vector<qsizetype> m_starts; // of each name in m_names
    QByteArray m_names;              // folded, each ended by '\0'
};
