#include "data/local/iptv_cache_db.h"

#include "core/errors/errors.h"
#include "core/utils/log_categories.h"
#include "data/local/iptv_cache_connection.h"
#include "data/models/json_text_writer.h"
#include "sqlite_wrapper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>

using CacheJobs::onWorker;
using CacheJobs::take;

namespace {

constexpr const char *kInsertCategory = "INSERT OR REPLACE INTO categories (id, type, data) VALUES (?, ?, ?)";
constexpr const char *kInsertLive =
    "INSERT OR REPLACE INTO live_channels (stream_id, category_id, name, data) VALUES (?, ?, ?, ?)";
constexpr const char *kInsertVod =
    "INSERT OR REPLACE INTO vod_items (stream_id, category_id, name, added, rating, "
    "data) VALUES (?, ?, ?, ?, ?, ?)";
constexpr const char *kInsertSeries = "INSERT OR REPLACE INTO series_items (series_id, category_id, name, "
                                      "last_modified, rating, data) VALUES (?, ?, ?, ?, ?, ?)";

} // namespace

QString IptvCacheDb::setAside(const QString &path) {
    const QString aside = path + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix))
            QFile::remove(path + suffix); // never opened again as it is
    }
    return aside;
}

IptvCacheDb::IptvCacheDb(QString path)
    : m_path(std::move(path)) {
    // One thread that never expires: SQLite connections are used from the thread that opened them.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
    for (QThreadPool *background : {&m_checkpointPool, &m_indexPool}) {
        background->setMaxThreadCount(1);
        background->setExpiryTimeout(-1);
    }
}

IptvCacheDb::~IptvCacheDb() {
    m_pool.waitForDone();
    m_indexPool.waitForDone();
    m_checkpointPool.waitForDone();
    // With them go the watchers of finished jobs whose coroutines have not resumed yet: they never
    // will, rather than resume later on this destroyed cache.
    m_awaiting.reset();
    m_indexer.reset();
    m_checkpointer.reset();
    m_connection.reset();
}

QCoro::Task<> IptvCacheDb::init() {
    try {
        bool damaged = false;
        try {
            auto job = [this] { m_connection = std::make_unique<Connection>(m_path); };
            take(co_await onWorker(m_pool, m_awaiting.get(), std::move(job)));
        } catch (const DatabaseError &e) {
            if (!e.isDamage())
                throw;
            m_connection.reset();
            // Kept for whoever wants to look at it; the catalogue comes again from the server.
            const QString aside = setAside(m_path);
            qCWarning(lcCache).noquote() << "IptvCacheDb: the cache was damaged (" + e.message() +
                                                "); set aside as " + aside + ", starting a new one";
            damaged = true;
        }
        if (damaged) {
            m_rebuiltAfterDamage = true;
            auto job = [this] { m_connection = std::make_unique<Connection>(m_path); };
            take(co_await onWorker(m_pool, m_awaiting.get(), std::move(job)));
        }
        m_hasDatabase = true;
        m_owner = m_connection->owner;
        m_predatesOwners = m_connection->predatesOwners;
    } catch (const std::exception &e) {
        m_connection.reset(); // no job is queued: the worker is idle
        // An AppError's what() is its message in UTF-8.
        qCWarning(lcCache).noquote() << "IptvCacheDb: SQLite unavailable (" + QString::fromUtf8(e.what()) +
                                            "), running without cache.";
    }
}

QCoro::Task<> IptvCacheDb::saveCategories(QString type, QList<CategoryModel> categories) {
    if (!m_hasDatabase)
        co_return;
    co_await m_writeLock.lock();
    const AsyncLock::Held held(m_writeLock);
    Connection *c = m_connection.get();
    auto job = [c, type, categories] {
        SqliteTransaction transaction(c->db);
        SqliteStatement &remove = c->cached("DELETE FROM categories WHERE type = ?");
        remove.bind(1, type);
        remove.step();
        remove.reset();
        SqliteStatement &insert = c->cached(kInsertCategory);
        for (const CategoryModel &category : categories) {
            c->text.resize(0);
            JsonTextWriter writer(c->text);
            category.writeJson(writer);
            insert.bind(1, category.categoryId);
            insert.bind(2, type);
            insert.bindUtf8(3, c->text);
            insert.step();
            insert.reset();
        }
        transaction.commit();
    };
    take(co_await onWorker(m_pool, m_awaiting.get(), std::move(job)));
    scheduleCheckpoint();
}

namespace {

struct TableSql {
    const char *name;
    const char *insert;
};

TableSql tableSql(CatalogueRows::Table table) {
    switch (table) {
    case CatalogueRows::Table::LiveChannels:
        return {"live_channels", kInsertLive};
    case CatalogueRows::Table::VodItems:
        return {"vod_items", kInsertVod};
    case CatalogueRows::Table::SeriesItems:
        break;
    }
    return {"series_items", kInsertSeries};
}

} // namespace

// The rows go in ascending key order, or at least in pieces that each fill a stretch of keys of
// their own: inserting in the server's random order dirties nearly every page of the table in each
// transaction and is about ten times slower.
//
// The DELETE and every insert are one transaction, so the table is never seen (nor left by a crash)
// half replaced; WAL keeps the reads on the old rows until the commit.
QCoro::Task<> IptvCacheDb::saveRows(std::shared_ptr<CatalogueRows> rows, std::optional<QString> categoryId) {
    rows->finish();
    co_await saveRowsAsAdded(std::move(rows), std::move(categoryId));
}

QCoro::Task<> IptvCacheDb::saveRowsAsAdded(std::shared_ptr<CatalogueRows> rows,
                                           std::optional<QString> categoryId) {
    if (!m_hasDatabase)
        co_return;
    co_await m_writeLock.lock();
    const AsyncLock::Held held(m_writeLock);
    if (rows->input() == CatalogueRows::Input::Abandoned)
        co_return;
    Connection *c = m_connection.get();
    const char *sql = tableSql(rows->table()).insert;
    const auto order = std::make_shared<std::vector<const CatalogueRows::Row *>>();
    CatalogueRows::Input input = CatalogueRows::Input::Open;
    bool committed = false;
    std::exception_ptr failure;
    try {
        auto first = [c, table = rows->table(), categoryId] {
            c->db.exec("BEGIN");
            QByteArray deleteSql = QByteArray("DELETE FROM ") + tableSql(table).name;
            if (categoryId)
                deleteSql += " WHERE category_id = ?";
            SqliteStatement remove = c->db.prepare(deleteSql);
            if (categoryId)
                remove.bind(1, *categoryId);
            remove.step();
        };
        take(co_await onWorker(m_pool, m_awaiting.get(), std::move(first)));
        // Each batch of pieces is a job of its own, so reads queued meanwhile run between them.
        while (input == CatalogueRows::Input::Open) {
            co_await waitOwned(m_awaiting.get(), rows->whenMore());
            // Read before the insert: once finished, every piece is there for it to take.
            input = rows->input();
            if (input != CatalogueRows::Input::Abandoned) {
                // Named, not a temporary in the co_await: g++ 12 destroys such temporaries twice.
                auto ready = [c, rows, sql] { rows->insertInOrder(c->cached(sql)); };
                take(co_await onWorker(m_pool, m_awaiting.get(), std::move(ready)));
            }
        }
        if (input == CatalogueRows::Input::Finished) {
            // What could not go in early goes in now, sorted, a chunk per job.
            auto sort = [rows, order] { *order = rows->sortedRows(); };
            take(co_await onWorker(m_pool, m_awaiting.get(), std::move(sort)));
            for (std::size_t begin = 0; begin < order->size(); begin += chunkSize) {
                const std::size_t end = std::min(order->size(), begin + std::size_t(chunkSize));
                auto chunk = [c, rows, order, begin, end, sql] {
                    SqliteStatement &insert = c->cached(sql);
                    for (std::size_t i = begin; i < end; ++i) {
                        rows->bind(insert, *(*order)[i]);
                        insert.step();
                        insert.reset();
                    }
                };
                take(co_await onWorker(m_pool, m_awaiting.get(), std::move(chunk)));
            }
            auto commit = [c] {
                const quint64 stamp = c->nextStamp();
                c->db.exec("COMMIT");
                c->generation = stamp;
            };
            take(co_await onWorker(m_pool, m_awaiting.get(), std::move(commit)));
            committed = true;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!committed) {
        auto rollback = [c] { c->rollback(); };
        take(co_await onWorker(m_pool, m_awaiting.get(), std::move(rollback)));
    }
    if (failure)
        std::rethrow_exception(failure);
    if (committed)
        scheduleCheckpoint();
}

QCoro::Task<> IptvCacheDb::afterPendingClears() {
    if (m_pendingClears == 0)
        co_return;
    // The lock is first come, first served: once it is ours, every clear queued before is done.
    co_await m_writeLock.lock();
    m_writeLock.unlock();
}

// The connection of a background thread (checkpoints, or indexes), opened on first use.
SqliteDatabase &IptvCacheDb::backgroundConnection(std::unique_ptr<SqliteDatabase> &connection,
                                                  const QString &path) {
    if (!connection) {
        connection = std::make_unique<SqliteDatabase>(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        sqlite3_busy_timeout(connection->handle(), 5000);
        // A fresh connection only knows the file is in WAL mode once it has read it.
        connection->exec("PRAGMA journal_mode=WAL");
    }
    return *connection;
}

// Copies the WAL's pages into the database file on a connection and thread of its own, while the
// database thread goes on with reads and the next save. A PASSIVE checkpoint never waits for them;
// what it cannot copy yet the next one does. SQLite also checkpoints when the last connection closes.
void IptvCacheDb::scheduleCheckpoint() {
    if (!m_hasDatabase || m_checkpointQueued.exchange(true))
        return;
    const QString path = m_path;
    std::unique_ptr<SqliteDatabase> *checkpointer = &m_checkpointer;
    std::atomic<bool> *queued = &m_checkpointQueued;
    m_checkpointPool.start([path, checkpointer, queued] {
        queued->store(false);
        try {
            SqliteDatabase &db = backgroundConnection(*checkpointer, path);
            const int rc =
                sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            if (rc != SQLITE_OK && rc != SQLITE_BUSY)
                qCWarning(lcCache).noquote() << "IptvCacheDb: checkpoint failed:" << sqlite3_errstr(rc);
        } catch (const std::exception &e) {
            qCWarning(lcCache).noquote() << "IptvCacheDb: checkpoint failed:" << QString::fromUtf8(e.what());
        }
    });
}

// The rows are built on the worker too: a whole catalogue's JSON texts are too much for the UI thread.
template <typename Record>
QCoro::Task<> IptvCacheDb::saveRecords(CatalogueRows::Table table, QList<Record> records,
                                       std::optional<QString> categoryId) {
    if (!m_hasDatabase)
        co_return;
    const auto rows = std::make_shared<CatalogueRows>(table);
    auto build = [rows, records = std::move(records)] { rows->add(0, records); };
    take(co_await onWorker(m_pool, m_awaiting.get(), std::move(build)));
    co_await saveRows(rows, std::move(categoryId));
}

QCoro::Task<> IptvCacheDb::saveLiveChannels(QList<LiveChannelModel> channels,
                                            std::optional<QString> categoryId) {
    return saveRecords(CatalogueRows::Table::LiveChannels, std::move(channels), std::move(categoryId));
}

QCoro::Task<> IptvCacheDb::saveVodItems(QList<VodItemModel> movies) {
    return saveRecords(CatalogueRows::Table::VodItems, std::move(movies), std::nullopt);
}

QCoro::Task<> IptvCacheDb::saveSeriesItems(QList<SeriesModel> series) {
    return saveRecords(CatalogueRows::Table::SeriesItems, std::move(series), std::nullopt);
}

void IptvCacheDb::claim(QString owner) {
    if (!m_hasDatabase)
        return;
    m_owner = owner;
    m_predatesOwners = false;
    writeOwner(std::move(owner));
}

QCoro::Task<> IptvCacheDb::writeOwner(QString owner) {
    co_await m_writeLock.lock();
    const AsyncLock::Held held(m_writeLock);
    Connection *c = m_connection.get();
    auto job = [c, owner] { c->recordOwner(owner); };
    try {
        take(co_await onWorker(m_pool, m_awaiting.get(), std::move(job)));
    } catch (const std::exception &e) {
        // The next start finds no owner and starts the catalogue afresh: nothing is trusted wrongly.
        qCWarning(lcCache).noquote() << "IptvCacheDb: the owner was not recorded (" +
                                            QString::fromUtf8(e.what()) + ")";
    }
}

QCoro::Task<> IptvCacheDb::clearAll(std::optional<QString> owner) {
    if (!m_hasDatabase)
        co_return;
    if (owner) {
        m_owner = owner;
        m_predatesOwners = false;
    }
    ++m_pendingClears; // before the first suspension: reads issued from now on wait for the clear
    struct Pending {
        int &count;
        ~Pending() { --count; }
    } pending{m_pendingClears};
    co_await m_writeLock.lock();
    const AsyncLock::Held held(m_writeLock);
    Connection *c = m_connection.get();
    auto job = [c, owner] {
        SqliteTransaction transaction(c->db);
        for (const char *sql :
             {"DELETE FROM categories", "DELETE FROM live_channels", "DELETE FROM vod_items",
              "DELETE FROM series_items", "DELETE FROM saved_indexes", "DELETE FROM guide_programmes",
              "DELETE FROM guide_channels", "DELETE FROM guide_state"})
            c->db.exec(sql);
        if (owner)
            c->recordOwner(*owner);
        const quint64 stamp = c->nextStamp();
        transaction.commit();
        c->generation = stamp;
    };
    take(co_await onWorker(m_pool, m_awaiting.get(), std::move(job)));
    scheduleCheckpoint();
}
