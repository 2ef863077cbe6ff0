#include "data/local/order_index.h"

#include "data/local/sqlite_wrapper.h"

#include <algorithm>
#include <unordered_map>

std::shared_ptr<const OrderIndex> OrderIndex::build(SqliteDatabase &db, const char *table,
                                                    const std::array<const char *, kOrders> &orders,
                                                    quint64 generation) {
    auto index = std::make_shared<OrderIndex>();
    index->m_generation = generation;
    SqliteTransaction snapshot(db); // every order from the same rows
    {
        SqliteStatement rows =
            db.prepare(QByteArray("SELECT rowid, category_id FROM ") + table + " ORDER BY rowid");
        while (rows.step()) {
            index->m_ids.push_back(rows.columnInt64(0));
            qint32 ordinal = -1;
            if (sqlite3_column_type(rows.handle(), 1) != SQLITE_NULL) {
                const QString category = rows.columnText(1);
                const auto found = index->m_ordinals.constFind(category);
                if (found != index->m_ordinals.cend()) {
                    ordinal = *found;
                } else {
                    ordinal = qint32(index->m_ordinals.size());
                    index->m_ordinals.insert(category, ordinal);
                    index->m_rowsIn.push_back(0);
                }
                ++index->m_rowsIn[std::size_t(ordinal)];
            }
            index->m_categories.push_back(ordinal);
        }
    }
    std::unordered_map<qint64, qint32> positionOf;
    if (std::any_of(orders.begin(), orders.end(), [](const char *order) { return order != nullptr; })) {
        positionOf.reserve(index->m_ids.size());
        for (std::size_t i = 0; i < index->m_ids.size(); ++i)
            positionOf.emplace(index->m_ids[i], qint32(i));
    }
    for (std::size_t o = 0; o < kOrders; ++o) {
        if (!orders[o])
            continue;
        // SQLite sorts: its comparison of mixed types and NULLs is then the one the pages use.
        SqliteStatement sorted =
            db.prepare(QByteArray("SELECT rowid FROM ") + table + " ORDER BY " + orders[o] + ", rowid");
        std::vector<qint32> &order = index->m_orders[o];
        order.reserve(index->m_ids.size());
        while (sorted.step())
            order.push_back(positionOf.at(sorted.columnInt64(0)));
    }
    snapshot.commit();
    return index;
}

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
    const std::vector<qint32> *positions = order >= 0 ? &m_orders[std::size_t(order)] : nullptr;
    const std::size_t size = m_ids.size();
    auto at = [&](std::size_t i) { return positions ? std::size_t((*positions)[i]) : i; };
    if (categoryIds.isEmpty()) {
        for (std::size_t i = std::size_t(std::max(0, offset)); i < size && ids.size() < limit; ++i)
            ids.append(m_ids[at(i)]);
        return ids;
    }
    const std::vector<char> wantedOrdinals = wanted(categoryIds);
    if (wantedOrdinals.empty())
        return ids;
    int skipped = 0;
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
    for (std::size_t ordinal = 0; ordinal < wantedOrdinals.size(); ++ordinal) {
        if (wantedOrdinals[ordinal])
            rows += m_rowsIn[ordinal];
    }
    return rows;
}
