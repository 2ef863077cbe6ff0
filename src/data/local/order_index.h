#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <memory>
#include <vector>

class IndexBlobReader;
class SqliteDatabase;

// The row ids of one catalogue table in each of its orders, and the category of every row, held in
// memory: a page deep in an order, or the count of a category, is then a walk over a few megabytes
// instead of a sort or a scan of the whole table (a quarter of a million movies took 40 ms for a
// first page and 270 ms for a deep one). Read from one snapshot of the table; it describes the
// table as it was at `generation` and is worth nothing once the table has changed.
class OrderIndex {
public:
    // The first bytes of a kept index: its kind and layout.
    static constexpr QByteArrayView kSavedTag{"velomar order index 1\n"};
    // How the index is named where it is kept in the cache file.
    static constexpr const char *kSavedAs = "order";
    static constexpr std::size_t kOrders = 3;

    // Reads `table` (a constant name) in one scan. `orders` are the table's ORDER BY texts, each
    // "column ASC" or "column DESC" (a null one is left out); rows are sorted as SQLite sorts them,
    // ties by rowid, so that a page reads the same from here as from SQLite.
    static std::shared_ptr<const OrderIndex> build(SqliteDatabase &db, const char *table,
                                                   const std::array<const char *, kOrders> &orders,
                                                   quint64 generation);

    // The index as bytes to keep in the cache file, and back; load() gives null for bytes that are
    // not a whole, consistent index.
    QByteArray save() const;
    static std::shared_ptr<const OrderIndex> load(IndexBlobReader &bytes, quint64 generation);

    quint64 generation() const { return m_generation; }
    // The rowids of one page: `order` indexes the orders given to build(), -1 is rowid order;
    // `categoryIds` empty means every row (a row without a category included).
    QList<qint64> page(int order, const QStringList &categoryIds, int limit, int offset) const;
    // The rows whose category is one of `categoryIds` (each counted once).
    qsizetype count(const QStringList &categoryIds) const;

private:
    // Which categories are asked for, by ordinal; empty when none of them has a row.
    std::vector<char> wanted(const QStringList &categoryIds) const;

    quint64 m_generation = 0;
    std::vector<qint64> m_ids;        // in rowid order
    std::vector<qint32> m_categories; // the ordinal of each row's category, -1 for none
    QHash<QString, qint32> m_ordinals;
    std::vector<qsizetype> m_rowsIn;                   // rows of each ordinal
    std::array<std::vector<qint32>, kOrders> m_orders; // positions in m_ids
};
