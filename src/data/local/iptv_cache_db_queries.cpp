/*
 * Answers the cache's reads with coroutines that wait for afterPendingClears(), then run a job on
 * the worker pool over the connection's reader; with no database they give an empty result
 * instead. Plain lists go straight to SQL through select(). Pages, counts and name searches
 * prepare their SQL and arguments first, and the job then asks for a current index: with one, row
 * ids or a count come from memory, without one the SQL runs. Both ways have to give the same rows
 * in the same order, because which one answers can change between two pages of one list.
 */
#include "data/local/iptv_cache_db.h"

#include "data/local/iptv_cache_connection.h"
#include "data/local/name_index.h"
#include "data/local/order_index.h"

#include <array>

// The reads: lists, pages in an order, counts and name searches, from an index when it is
// current, from SQLite otherwise.

using CacheJobs::onWorker;
using CacheJobs::take;

namespace {

// One page of a catalogue table. With an order, the rows of the page are chosen by sorting only the
// order keys and row ids, and just those rows are read whole and put in the same order: sorting
// every row with its JSON text made a page at offset 50,000 of 100,000 movies take seconds.
QByteArray pageQuery(const char *table, const QByteArray &where, const QByteArray &order) {
    // Both forms take their arguments in the same order: the category ids of `where`, then limit,
    // then offset.
    if (order.isEmpty())
        return QByteArray("SELECT * FROM ") + table + where + " LIMIT ? OFFSET ?";
    // The order stands twice: inside it decides which rows make up the page, outside it sorts
    // them, since IN keeps no order. The placeholders are all in the inner query, so nothing is
    // bound twice.
    return QByteArray("SELECT * FROM ") + table + " WHERE rowid IN (SELECT rowid FROM " + table + where +
           order + " LIMIT ? OFFSET ?)" + order;
}

// Which of the ORDER BY texts the screens use is asked for, -1 for table order; anything else is
// refused rather than spliced into SQL.
int orderNumber(const std::optional<QString> &orderBy, const std::array<const char *, 3> &allowed) {
    if (!orderBy || orderBy->isEmpty())
        return -1;
    // Unused places in `allowed` are null and have to be skipped before the comparison. The
    // position found serves both ways of reading: orderClause() turns it back into text, and
    // OrderIndex::page() takes it as a number.
    for (std::size_t i = 0; i < allowed.size(); ++i) {
        if (allowed[i] && *orderBy == QLatin1String(allowed[i]))
            return int(i);
    }
    throw DatabaseError(QStringLiteral("IptvCacheDb: refused ORDER BY \"%1\"").arg(*orderBy));
}

// Ties go by rowid, so that pages never overlap and OrderIndex gives the same order.
QByteArray orderClause(int number, const std::array<const char *, 3> &allowed) {
    // `number` has to come from orderNumber() with the same array; that is what guarantees a
    // non-null text below.
    if (number < 0)
        return {};
    return QByteArray(" ORDER BY ") + allowed[std::size_t(number)] + ", rowid";
}

// A missing list and an empty one both mean no filter, not "no rows". The ids go into `args` in
// the order of their placeholders, so a caller appends limit and offset afterwards. Ids "5" and
// "9" give " WHERE category_id IN (?,?)" and two arguments.
QByteArray inList(const std::optional<QStringList> &ids, QList<QVariant> &args) {
    if (!ids || ids->isEmpty())
        return {};
    QByteArray clause = " WHERE category_id IN (";
    for (qsizetype i = 0; i < ids->size(); ++i) {
        clause += i == 0 ? "?" : ",?";
        args.append(ids->at(i));
    }
    return clause + ")";
}

} // namespace

// Runs one prepared query on the worker and reads all its rows. The text and arguments are taken
// by value because the coroutine suspends before it uses them, when a caller's temporaries may be
// gone; the job holds its own copies for the same reason.
template <typename Record>
QCoro::Task<QList<Record>> IptvCacheDb::select(QByteArray sql, QList<QVariant> args) {
    if (!m_hasDatabase)
        co_return QList<Record>();
    co_await afterPendingClears();
    // The job holds a bare pointer, so the connection has to outlive the jobs queued on the pool.
    Connection *c = m_connection.get();
    auto job = [c, sql, args] {
        SqliteStatement statement = c->reader.prepare(sql);
        c->bindAll(statement, args);
        return c->readAll<Record>(statement);
    };
    co_return take(co_await onWorker(m_pool, m_awaiting.get(), std::move(job)));
}

QCoro::Task<QList<CategoryModel>> IptvCacheDb::getCategories(QString type) {
    return select<CategoryModel>("SELECT * FROM categories WHERE type = ?", {type});
}

// Not a coroutine itself: it hands on the task of select(), which owns its copies of the
// arguments.
QCoro::Task<QList<LiveChannelModel>> IptvCacheDb::getLiveChannels(std::optional<QString> categoryId) {
    if (categoryId)
        return select<LiveChannelModel>("SELECT * FROM live_channels WHERE category_id = ?", {*categoryId});
    return select<LiveChannelModel>("SELECT * FROM live_channels", {});
}

// The statement takes a single id, so readRows() gets the ids apart from the SQL. An empty list is
// answered without queueing a job.
QCoro::Task<QList<LiveChannelModel>> IptvCacheDb::getLiveChannelsByIds(QList<qint64> streamIds) {
    if (!m_hasDatabase || streamIds.isEmpty())
        co_return QList<LiveChannelModel>();
    co_await afterPendingClears();
    Connection *c = m_connection.get();
    auto job = [c, streamIds] {
        return c->readRows<LiveChannelModel>("SELECT * FROM live_channels WHERE stream_id = ?", streamIds);
    };
    co_return take(co_await onWorker(m_pool, m_awaiting.get(), std::move(job)));
}

// Wraps the single category in a list to share orderedPage(). Passing no order makes orderNumber()
// give -1, so the SQL carries no ORDER BY.
QCoro::Task<QList<LiveChannelModel>> IptvCacheDb::getLiveChannelsPaginated(std::optional<QString> categoryId,
                                                                           int limit, int offset) {
    std::optional<QStringList> categoryIds;
    if (categoryId)
        categoryIds = QStringList{*categoryId};
    return orderedPage<LiveChannelModel>(kLiveTable, std::move(categoryIds), limit, offset, std::nullopt);
}

QCoro::Task<int> IptvCacheDb::getLiveChannelCount() {
    return countIn(kLiveTable, std::nullopt);
}

// Movies and series are paged the same way: by category, in one of their table's orders.
template <typename Record>
QCoro::Task<QList<Record>> IptvCacheDb::orderedPage(const OrderedTable &table,
                                                    std::optional<QStringList> categoryIds, int limit,
                                                    int offset, std::optional<QString> orderBy) {
    // Checked ahead of the database test, so an unknown order is refused even when there is no
    // database.
    const int number = orderNumber(orderBy, table.orders);
    if (!m_hasDatabase)
        co_return QList<Record>();
    co_await afterPendingClears();
    QList<QVariant> args;
    const QByteArray sql =
        pageQuery(table.name, inList(categoryIds, args), orderClause(number, table.orders));
    // Has to follow inList(), which has already put the ids into `args`. Categories "5" and "9"
    // with limit 50 and offset 100 bind as "5", "9", 50, 100.
    args << limit << offset;
    const QByteArray rowSql = QByteArray("SELECT * FROM ") + table.name + " WHERE rowid = ?";
    // `table` is captured by reference and has to outlive the job, so callers pass the k...Table
    // objects rather than a temporary. A missing category list becomes an empty one, which stands
    // for no filter here as it does in inList().
    auto job = [this, c = m_connection.get(), &table, number, ids = categoryIds.value_or(QStringList()),
                limit, offset, sql, args, rowSql] {
        // Passing the reader lets an index kept in the file be loaded at once. When none comes
        // back, a build is already queued or running on the index thread, and this page is
        // answered by the SQL below.
        if (const auto index = currentOrderIndex(table, &c->reader))
            return c->readRows<Record>(rowSql, index->page(number, ids, limit, offset));
        SqliteStatement statement = c->reader.prepare(sql);
        c->bindAll(statement, args);
        return c->readAll<Record>(statement);
    };
    co_return take(co_await onWorker(m_pool, m_awaiting.get(), std::move(job)));
}

// Counts with the same filter and the same index as orderedPage(), so that a total fits the pages
// shown beside it.
QCoro::Task<int> IptvCacheDb::countIn(const OrderedTable &table, std::optional<QStringList> categoryIds) {
    if (!m_hasDatabase)
        co_return 0;
    co_await afterPendingClears();
    QList<QVariant> args;
    const QByteArray sql = QByteArray("SELECT COUNT(*) FROM ") + table.name + inList(categoryIds, args);
    auto job = [this, c = m_connection.get(), &table, ids = categoryIds.value_or(QStringList()), sql, args] {
        if (const auto index = currentOrderIndex(table, &c->reader))
            return int(index->count(ids));
        SqliteStatement statement = c->reader.prepare(sql);
        c->bindAll(statement, args);
        return statement.step() ? int(statement.columnInt64(0)) : 0;
    };
    co_return take(co_await onWorker(m_pool, m_awaiting.get(), std::move(job)));
}

QCoro::Task<QList<VodItemModel>> IptvCacheDb::getVodItems() {
    return select<VodItemModel>("SELECT * FROM vod_items", {});
}

QCoro::Task<QList<VodItemModel>> IptvCacheDb::getVodItemsPaginated(std::optional<QStringList> categoryIds,
                                                                   int limit, int offset,
                                                                   std::optional<QString> orderBy) {
    return orderedPage<VodItemModel>(kMovieTable, std::move(categoryIds), limit, offset, std::move(orderBy));
}

QCoro::Task<int> IptvCacheDb::getVodItemCount(std::optional<QStringList> categoryIds) {
    return countIn(kMovieTable, std::move(categoryIds));
}

// A coroutine of its own, unlike the getters that pass a task on, because it has to await the list
// to turn it into an optional: no row gives nullopt, otherwise the first row.
QCoro::Task<std::optional<VodItemModel>> IptvCacheDb::getVodItem(qint64 streamId) {
    QList<QVariant> args{streamId};
    const QList<VodItemModel> found =
        co_await select<VodItemModel>("SELECT * FROM vod_items WHERE stream_id = ?", std::move(args));
    co_return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

QCoro::Task<QList<SeriesModel>> IptvCacheDb::getSeriesItems() {
    return select<SeriesModel>("SELECT * FROM series_items", {});
}

QCoro::Task<QList<SeriesModel>> IptvCacheDb::getSeriesItemsPaginated(std::optional<QStringList> categoryIds,
                                                                     int limit, int offset,
                                                                     std::optional<QString> orderBy) {
    return orderedPage<SeriesModel>(kSeriesTable, std::move(categoryIds), limit, offset, std::move(orderBy));
}

QCoro::Task<int> IptvCacheDb::getSeriesItemCount(std::optional<QStringList> categoryIds) {
    return countIn(kSeriesTable, std::move(categoryIds));
}

// Finds names that contain the text, through NameIndex when it can. `rowSql` has to select from
// the same `table` by rowid, because rowids are what the index returns.
template <typename Record>
QCoro::Task<QList<Record>> IptvCacheDb::searchNames(const char *table, const char *rowSql, QString query,
                                                    int limit, int offset) {
    if (!m_hasDatabase)
        co_return QList<Record>();
    const QByteArray sql = QByteArray("SELECT * FROM ") + table + " WHERE name LIKE ? LIMIT ? OFFSET ?";
    // Serves both the wildcard path and the fallback inside the job: "news" with limit 20 and
    // offset 40 binds "%news%", 20, 40.
    QList<QVariant> args{QString(u'%' + query + u'%'), limit, offset};
    // "%" and "_" are LIKE's wildcards: such a text is left to SQLite.
    if (query.contains(u'%') || query.contains(u'_'))
        co_return co_await select<Record>(sql, std::move(args));
    co_await afterPendingClears();
    Connection *c = m_connection.get();
    // The index searches UTF-8 bytes, so the text is converted once here; the SQL fallback uses
    // the pattern in `args`.
    auto job = [this, c, table, rowSql, text = query.toUtf8(), limit, offset, sql, args] {
        // Jobs run one at a time, so no commit falls between the index and the rows it names.
        if (const auto index = currentNameIndex(table, &c->reader))
            return c->readRows<Record>(rowSql, index->find(text, limit, offset));
        SqliteStatement statement = c->reader.prepare(sql);
        c->bindAll(statement, args);
        return c->readAll<Record>(statement);
    };
    co_return take(co_await onWorker(m_pool, m_awaiting.get(), std::move(job)));
}

// Counts names, not occurrences: a name holding the text twice counts once, by LIKE and by
// NameIndex::find() alike.
QCoro::Task<int> IptvCacheDb::countNameMatches(const char *table, QString query) {
    if (!m_hasDatabase)
        co_return 0;
    const QByteArray sql = QByteArray("SELECT COUNT(*) FROM ") + table + " WHERE name LIKE ?";
    const QList<QVariant> args{QString(u'%' + query + u'%')};
    // Worked out before the job, which then skips the index for such a text, since find() would
    // take "%" and "_" literally.
    const bool wildcards = query.contains(u'%') || query.contains(u'_');
    co_await afterPendingClears();
    Connection *c = m_connection.get();
    auto job = [this, c, table, text = query.toUtf8(), sql, args, wildcards] {
        if (!wildcards) {
            // Asks for every match from the first on and takes the size of the list, so the count
            // follows the same matching as the search pages.
            if (const auto index = currentNameIndex(table, &c->reader))
                return int(index->find(text, INT_MAX, 0).size());
        }
        SqliteStatement statement = c->reader.prepare(sql);
        c->bindAll(statement, args);
        return statement.step() ? int(statement.columnInt64(0)) : 0;
    };
    co_return take(co_await onWorker(m_pool, m_awaiting.get(), std::move(job)));
}

QCoro::Task<QList<LiveChannelModel>> IptvCacheDb::searchLiveChannels(QString query, int limit, int offset) {
    return searchNames<LiveChannelModel>("live_channels", "SELECT * FROM live_channels WHERE rowid = ?",
                                         std::move(query), limit, offset);
}

QCoro::Task<QList<VodItemModel>> IptvCacheDb::searchVodItems(QString query, int limit, int offset) {
    return searchNames<VodItemModel>("vod_items", "SELECT * FROM vod_items WHERE rowid = ?", std::move(query),
                                     limit, offset);
}

QCoro::Task<QList<SeriesModel>> IptvCacheDb::searchSeriesItems(QString query, int limit, int offset) {
    return searchNames<SeriesModel>("series_items", "SELECT * FROM series_items WHERE rowid = ?",
                                    std::move(query), limit, offset);
}
