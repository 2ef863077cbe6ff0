/*
 * Turns one scan of a table into arrays of row positions, and answers pages and counts from these
 * arrays without the database. build() numbers the categories in order of first appearance and
 * sorts the positions once for each order given; save() and load() carry the arrays to bytes and
 * back. A position indexes m_ids and m_categories alike, so the two must keep the same length. An
 * ordinal indexes m_rowsIn, and page() and count() turn the category ids they are given into
 * ordinals through wanted().
 */
#include "data/local/order_index.h"

#include "data/local/index_blob.h"
#include "data/local/sqlite_wrapper.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

// One sort column's values, one per row, compared as SQLite's ORDER BY compares them: NULL first,
// then numbers by value, then text byte by byte (the BINARY collation), then blobs.
class SortColumn {
public:
    // Must be called once for every row, in scan order: the index a value gets in m_values is the
    // row position that less() is given later.
    void add(sqlite3_stmt *row, int column) {
        const int type = sqlite3_column_type(row, column);
        Value value;
        value.rank = type == SQLITE_NULL                              ? 0
                     : type == SQLITE_INTEGER || type == SQLITE_FLOAT ? 1
                     : type == SQLITE_TEXT                            ? 2
                                                                      : 3;
        if (value.rank == 1) {
            value.number = sqlite3_column_double(row, column);
        } else if (value.rank >= 2) {
            const auto *bytes = static_cast<const char *>(value.rank == 2 ? sqlite3_column_text(row, column)
                                                                          : sqlite3_column_blob(row, column));
            // An offset, not a pointer: m_bytes may move in memory as it grows.
            value.start = m_bytes.size();
            // Asked after the text was fetched, because sqlite3_column_text may convert the value
            // to UTF-8 and the size has to be that of the converted bytes.
            value.size = sqlite3_column_bytes(row, column);
            m_bytes.append(bytes, value.size);
        }
        m_values.push_back(value);
    }

    // A strict order, as std::stable_sort requires: equal values, two NULLs included, give false
    // both ways.
    bool less(std::size_t a, std::size_t b) const {
        const Value &x = m_values[a];
        const Value &y = m_values[b];
        if (x.rank != y.rank)
            return x.rank < y.rank;
        if (x.rank == 1)
            return x.number < y.number;
        if (x.rank == 0)
            return false;
        const int byBytes = std::memcmp(m_bytes.constData() + x.start, m_bytes.constData() + y.start,
                                        std::size_t(std::min(x.size, y.size)));
        // When the shorter value is a prefix of the longer, the shorter comes first: "ab" before
        // "abc".
        return byBytes != 0 ? byBytes < 0 : x.size < y.size;
    }

private:
    // Rank 1 uses number, ranks 2 and 3 use start and size, and NULL (rank 0) uses none of them.
    struct Value {
        int rank = 0;
        double number = 0;
        qsizetype start = 0;
        int size = 0;
    };
    std::vector<Value> m_values;
    QByteArray m_bytes; // every text in one block, freed whole
};

// "name ASC" gives ("name", false), "added DESC" ("added", true). Only the table's own constant
// orders reach here.
std::pair<QByteArray, bool> columnAndDirection(const char *order) {
    const QByteArray text(order);
    const qsizetype space = text.indexOf(' ');
    // Only the exact text "DESC" after the space means descending; other text there is taken as
    // ascending.
    return {text.left(space), text.mid(space + 1) == "DESC"};
}

} // namespace

std::shared_ptr<const OrderIndex> OrderIndex::build(SqliteDatabase &db, const char *table,
                                                    const std::array<const char *, kOrders> &orders,
                                                    quint64 generation) {
    auto index = std::make_shared<OrderIndex>();
    index->m_generation = generation;
    // One scan reads every order's column; the sorts are done here. Three sorts by SQLite meant
    // three more scans of the whole table, records and all.
    QByteArray sql = "SELECT rowid, category_id";
    std::array<bool, kOrders> descending{};
    for (std::size_t o = 0; o < kOrders; ++o) {
        if (!orders[o])
            continue;
        const auto [column, desc] = columnAndDirection(orders[o]);
        sql += ", " + column;
        descending[o] = desc;
    }
    // Rowid order makes a position rise with its rowid; the order -1 of page() and the order of
    // ties both rest on this.
    sql += QByteArray(" FROM ") + table + " ORDER BY rowid";
    std::array<SortColumn, kOrders> columns;
    {
        SqliteStatement rows = db.prepare(sql); // one statement: one snapshot of the table
        while (rows.step()) {
            index->m_ids.push_back(rows.columnInt64(0));
            qint32 ordinal = -1;
            // NULL is tested before the text is read, so a row without a category gets -1 while an
            // empty text counts as a category of its own.
            if (sqlite3_column_type(rows.handle(), 1) != SQLITE_NULL) {
                const QString category = rows.columnText(1);
                const auto found = index->m_ordinals.constFind(category);
                if (found != index->m_ordinals.cend()) {
                    ordinal = *found;
                } else {
                    // The next free ordinal is the number of categories so far. Rows in categories
                    // "b", "a", "b" get 0, 1, 0, and m_rowsIn ends as {2, 1}.
                    ordinal = qint32(index->m_ordinals.size());
                    index->m_ordinals.insert(category, ordinal);
                    index->m_rowsIn.push_back(0);
                }
                ++index->m_rowsIn[std::size_t(ordinal)];
            }
            index->m_categories.push_back(ordinal);
            // Result columns 0 and 1 are the rowid and the category. A null order takes no result
            // column: with only the middle one null, columns[0] reads column 2 and columns[2]
            // reads column 3.
            int column = 2;
            for (std::size_t o = 0; o < kOrders; ++o) {
                if (orders[o])
                    columns[o].add(rows.handle(), column++);
            }
        }
    }
    for (std::size_t o = 0; o < kOrders; ++o) {
        if (!orders[o])
            continue;
        std::vector<qint32> &order = index->m_orders[o];
        order.resize(index->m_ids.size());
        std::iota(order.begin(), order.end(), 0);
        // Stable, from rowid order: ties stay by rowid, as the pages read from SQLite have them.
        const SortColumn &column = columns[o];
        const bool desc = descending[o];
        // Descending swaps the arguments instead of reversing the result, which would also reverse
        // the ties. Values 5, 7, 5 give positions 1, 0, 2; a reversed ascending sort would give 1,
        // 2, 0.
        std::stable_sort(order.begin(), order.end(), [&column, desc](qint32 a, qint32 b) {
            return desc ? column.less(std::size_t(b), std::size_t(a))
                        : column.less(std::size_t(a), std::size_t(b));
        });
        columns[o] = SortColumn(); // its texts are not needed any more
    }
    return index;
}

// The order of the add() calls is the layout that load() reads, so both must change together. The
// row counts and the generation are not written: load() counts the rows again and is told the
// generation.
QByteArray OrderIndex::save() const {
    IndexBlobWriter blob(kSavedTag);
    // Turns the hash round, so that a name's place in the list is its ordinal. Ordinals run from 0
    // without gaps, so every slot is filled.
    std::vector<QByteArray> names(m_ordinals.size());
    for (auto it = m_ordinals.cbegin(); it != m_ordinals.cend(); ++it)
        names[std::size_t(*it)] = it.key().toUtf8();
    std::vector<quint32> nameSizes;
    QByteArray nameBytes;
    for (const QByteArray &name : names) {
        nameSizes.push_back(quint32(name.size()));
        nameBytes += name;
    }
    blob.add(nameSizes);
    blob.add(nameBytes);
    blob.add(m_ids);
    blob.add(m_categories);
    // An order left out of build() is written as an empty list, which keeps the number of lists
    // fixed.
    for (const std::vector<qint32> &order : m_orders)
        blob.add(order);
    return blob.take();
}

std::shared_ptr<const OrderIndex> OrderIndex::load(IndexBlobReader &blob, quint64 generation) {
    auto index = std::make_shared<OrderIndex>();
    index->m_generation = generation;
    std::vector<quint32> nameSizes;
    QByteArray nameBytes;
    blob.read(nameSizes);
    blob.read(nameBytes);
    blob.read(index->m_ids);
    blob.read(index->m_categories);
    for (std::vector<qint32> &order : index->m_orders)
        blob.read(order);
    if (!blob.atEnd())
        return nullptr;
    qsizetype at = 0;
    for (const quint32 size : nameSizes) {
        // Compared with the bytes that remain, so nothing is added that could overflow. With 10
        // bytes and sizes 4 and 7, the second name finds only 6 left and the index is refused.
        if (size > quint64(nameBytes.size() - at))
            return nullptr;
        index->m_ordinals.insert(QString::fromUtf8(nameBytes.constData() + at, qsizetype(size)),
                                 qint32(index->m_rowsIn.size()));
        index->m_rowsIn.push_back(0);
        at += qsizetype(size);
    }
    // Every position and ordinal is checked once here, so that page() and count() need not.
    const std::size_t rows = index->m_ids.size();
    // A name that occurs twice leaves fewer hash entries than sizes, and is refused here because
    // two ordinals would share one category.
    if (index->m_categories.size() != rows || std::size_t(index->m_ordinals.size()) != nameSizes.size())
        return nullptr;
    for (const qint32 ordinal : index->m_categories) {
        if (ordinal < -1 || ordinal >= qint32(index->m_rowsIn.size()))
            return nullptr;
        if (ordinal >= 0)
            ++index->m_rowsIn[std::size_t(ordinal)];
    }
    for (const std::vector<qint32> &order : index->m_orders) {
        // An empty list stands for an order that was left out; any other must have one position
        // for each row.
        if (!order.empty() && order.size() != rows)
            return nullptr;
        for (const qint32 position : order) {
            if (position < 0 || std::size_t(position) >= rows)
                return nullptr;
        }
    }
    return index;
}

// Ids without a row are passed over, and an id given twice sets the same flag again. The flags are
// sized at the first match, so a result that is not empty can be indexed by any ordinal.
std::vector<char> OrderIndex::wanted(const QStringList &categoryIds) const {
    std::vector<char> wanted;
    for (const QString &id : categoryIds) {
        const auto found = m_ordinals.constFind(id);
        if (found == m_ordinals.cend())
            continue;
        if (wanted.empty())
            wanted.resize(m_rowsIn.size(), 0);
        wanted[std::size_t(*found)] = 1;
    }
    return wanted;
}

QList<qint64> OrderIndex::page(int order, const QStringList &categoryIds, int limit, int offset) const {
    QList<qint64> ids;
    if (limit <= 0)
        return ids;
    // An order left out of build() has no positions, so it may not be asked for here once the
    // table has rows.
    const std::vector<qint32> *positions = order >= 0 ? &m_orders[std::size_t(order)] : nullptr;
    const std::size_t size = m_ids.size();
    auto at = [&](std::size_t i) { return positions ? std::size_t((*positions)[i]) : i; };
    if (categoryIds.isEmpty()) {
        // Without a filter the offset is a plain index and the walk starts right there; a negative
        // one counts as 0.
        for (std::size_t i = std::size_t(std::max(0, offset)); i < size && ids.size() < limit; ++i)
            ids.append(m_ids[at(i)]);
        return ids;
    }
    const std::vector<char> wantedOrdinals = wanted(categoryIds);
    // Categories were asked for but none has a row: the page is empty, not unfiltered.
    if (wantedOrdinals.empty())
        return ids;
    int skipped = 0;
    // The offset counts matching rows only, so the walk starts at the top. With ordinals 0, 1, 0,
    // 0, ordinal 0 wanted, offset 1 and limit 2, position 0 is skipped and positions 2 and 3 are
    // given.
    for (std::size_t i = 0; i < size && ids.size() < limit; ++i) {
        const std::size_t position = at(i);
        const qint32 ordinal = m_categories[position];
        if (ordinal < 0 || !wantedOrdinals[std::size_t(ordinal)])
            continue;
        if (skipped < offset)
            ++skipped;
        else
            ids.append(m_ids[position]);
    }
    return ids;
}

qsizetype OrderIndex::count(const QStringList &categoryIds) const {
    if (categoryIds.isEmpty())
        return qsizetype(m_ids.size());
    const std::vector<char> wantedOrdinals = wanted(categoryIds);
    qsizetype rows = 0;
    // Adds up the counts made beforehand, without visiting rows; when no category is known the
    // loop does not run and the result is 0.
    for (std::size_t ordinal = 0; ordinal < wantedOrdinals.size(); ++ordinal) {
        if (wantedOrdinals[ordinal])
            rows += m_rowsIn[ordinal];
    }
    return rows;
}
