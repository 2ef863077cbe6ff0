#include "iptv_cache_db.h"

#include "core/utils/log_categories.h"
#include "core/utils/owned_wait.h"

#include "core/errors/errors.h"
#include "data/local/index_blob.h"
#include "data/local/name_index.h"
#include "data/local/order_index.h"
#include "data/models/json_text_writer.h"
#include "sqlite_wrapper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <climits>
#include <coroutine>
#include <exception>
#include <simdjson.h>
#include <unordered_map>

namespace {

constexpr const char *kSchema = R"(
CREATE TABLE IF NOT EXISTS categories (
    id TEXT NOT NULL, type TEXT NOT NULL, data TEXT NOT NULL, PRIMARY KEY (id, type));
CREATE TABLE IF NOT EXISTS live_channels (
    stream_id INTEGER PRIMARY KEY, category_id TEXT, name TEXT NOT NULL DEFAULT '', data TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS vod_items (
    stream_id INTEGER PRIMARY KEY, category_id TEXT, name TEXT NOT NULL DEFAULT '', added TEXT, rating REAL,
    data TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS series_items (
    series_id INTEGER PRIMARY KEY, category_id TEXT, name TEXT NOT NULL DEFAULT '', last_modified TEXT,
    rating REAL, data TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS catalogue_stamp (id INTEGER PRIMARY KEY CHECK (id = 0), stamp INTEGER NOT NULL);
INSERT OR IGNORE INTO catalogue_stamp (id, stamp) VALUES (0, 0);
CREATE TABLE IF NOT EXISTS saved_indexes (name TEXT PRIMARY KEY, stamp INTEGER NOT NULL, data BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS cache_owner (id INTEGER PRIMARY KEY CHECK (id = 0), owner TEXT NOT NULL);
)";

constexpr const char *kInsertCategory = "INSERT OR REPLACE INTO categories (id, type, data) VALUES (?, ?, ?)";
constexpr const char *kInsertLive =
    "INSERT OR REPLACE INTO live_channels (stream_id, category_id, name, data) VALUES (?, ?, ?, ?)";
constexpr const char *kInsertVod =
    "INSERT OR REPLACE INTO vod_items (stream_id, category_id, name, added, rating, "
    "data) VALUES (?, ?, ?, ?, ?, ?)";
constexpr const char *kInsertSeries = "INSERT OR REPLACE INTO series_items (series_id, category_id, name, "
                                      "last_modified, rating, data) VALUES (?, ?, ?, ?, ?, ?)";

// What a worker job produced: its value or the exception it threw, carried back to the UI thread.
// (QtConcurrent would wrap a non-QException in QUnhandledException and lose its type.)
template <typename R> struct Outcome {
    std::optional<R> value;
    std::exception_ptr error;
};
template <> struct Outcome<void> { std::exception_ptr error; };

// Queues a job on the worker. Await it, then take() the result on the UI thread.
// (Kept out of coroutines on purpose: g++ 12 mishandles lambdas passed by value to a coroutine.)
template <typename F> auto onWorker(QThreadPool &pool, QObject *owner, F job) {
    using R = std::invoke_result_t<F &>;
    QFuture<Outcome<R>> future = QtConcurrent::run(&pool, [job = std::move(job)]() mutable {
        Outcome<R> result;
        try {
            if constexpr (std::is_void_v<R>)
                job();
            else
                result.value.emplace(job());
        } catch (...) {
            result.error = std::current_exception();
        }
        return result;
    });
    return waitOwned(owner, std::move(future));
}

template <typename R> R take(Outcome<R> outcome) {
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<R>)
        return std::move(*outcome.value);
}

// One page of a catalogue table. With an order, the rows of the page are chosen by sorting only the
// order keys and row ids, and just those rows are read whole and put in the same order: sorting
// every row with its JSON text made a page at offset 50,000 of 100,000 movies take seconds.
QByteArray pageQuery(const char *table, const QByteArray &where, const QByteArray &order) {
    if (order.isEmpty())
        return QByteArray("SELECT * FROM ") + table + where + " LIMIT ? OFFSET ?";
    return QByteArray("SELECT * FROM ") + table + " WHERE rowid IN (SELECT rowid FROM " + table + where +
           order + " LIMIT ? OFFSET ?)" + order;
}

// Which of the ORDER BY texts the screens use is asked for, -1 for table order; anything else is
// refused rather than spliced into SQL.
int orderNumber(const std::optional<QString> &orderBy, const std::array<const char *, 3> &allowed) {
    if (!orderBy || orderBy->isEmpty())
        return -1;
    for (std::size_t i = 0; i < allowed.size(); ++i) {
        if (allowed[i] && *orderBy == QLatin1String(allowed[i]))
            return int(i);
    }
    throw DatabaseError(QStringLiteral("IptvCacheDb: refused ORDER BY \"%1\"").arg(*orderBy));
}

// Ties go by rowid, so that pages never overlap and OrderIndex gives the same order.
QByteArray orderClause(int number, const std::array<const char *, 3> &allowed) {
    if (number < 0)
        return {};
    return QByteArray(" ORDER BY ") + allowed[std::size_t(number)] + ", rowid";
}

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

struct IptvCacheDb::Connection {
    SqliteDatabase db;     // writes
    SqliteDatabase reader; // reads: in WAL mode it sees the last commit, never a save under way
    std::optional<QString> owner;
    bool predatesOwners = false;
    // The catalogue's stamp (catalogue_stamp), raised by every commit of catalogue rows: an index
    // built before the last one is stale, in memory or kept in the file.
    std::atomic<quint64> generation{0};
    std::unordered_map<const char *, SqliteStatement> statements; // keyed by the constant SQL texts
    simdjson::ondemand::parser parser;
    std::string padded;
    QByteArray text;

    explicit Connection(const QString &path)
        : db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX) {
        sqlite3_busy_timeout(db.handle(), 5000);
        // WAL lets reads go on while a refresh writes; NORMAL sync is safe with WAL (a crash may
        // lose the last commits, never corrupt). No mmap: pages, counts and searches come from the
        // in-memory indexes, and every page a scan touched through a mapping stayed in the
        // program's resident memory (40 MiB of a large catalogue after the home screen's first read).
        //
        // Checkpoints are left to a connection of their own (see scheduleCheckpoint): run here, they
        // took about 40 % of every catalogue save, with readers waiting behind them. The WAL file is
        // cut back to 64 MB once a checkpoint has emptied it.
        db.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                "PRAGMA wal_autocheckpoint=0; PRAGMA journal_size_limit=67108864;");
        refuseCutShort(path);
        {
            SqliteStatement tables =
                db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                           "('categories', 'live_channels', 'vod_items', 'series_items')");
            SqliteStatement owners = db.prepare(
                "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'cache_owner'");
            predatesOwners =
                tables.step() && tables.columnInt64(0) == 4 && owners.step() && owners.columnInt64(0) == 0;
        }
        db.exec(kSchema);
        {
            SqliteStatement stored = db.prepare("SELECT owner FROM cache_owner");
            if (stored.step())
                owner = stored.columnText(0);
        }
        db.exec("PRAGMA user_version=1");
        {
            SqliteStatement stamp = db.prepare("SELECT stamp FROM catalogue_stamp");
            generation = stamp.step() ? quint64(stamp.columnInt64(0)) : 0;
        }
        reader = SqliteDatabase(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        sqlite3_busy_timeout(reader.handle(), 5000);
        reader.exec("PRAGMA query_only=1;");
    }

    // Within a write transaction of catalogue rows: raises the stamp, which takes effect with the
    // commit. Store what it returns in `generation` once committed.
    quint64 nextStamp() {
        SqliteStatement raise = db.prepare("UPDATE catalogue_stamp SET stamp = stamp + 1 RETURNING stamp");
        const quint64 stamp = raise.step() ? quint64(raise.columnInt64(0)) : 0;
        while (raise.step()) {
        }
        return stamp;
    }

    // A file cut short (a full disk while copying, a half-finished restore) opens and answers its
    // first reads, and fails only on a page past its end, long after: checked here, where it is a
    // comparison of two numbers. With a write-ahead log left over, the pages may be in the log.
    void refuseCutShort(const QString &path) {
        const QFileInfo wal(path + QStringLiteral("-wal"));
        if (wal.exists() && wal.size() > 0)
            return;
        SqliteStatement pages = db.prepare("PRAGMA page_count");
        SqliteStatement pageSize = db.prepare("PRAGMA page_size");
        if (pages.step() && pageSize.step() &&
            pages.columnInt64(0) * pageSize.columnInt64(0) > QFileInfo(path).size())
            throw DatabaseError(QStringLiteral("the file is shorter than its header says"), SQLITE_CORRUPT);
    }

    void recordOwner(const QString &value) {
        SqliteStatement &write = cached("INSERT OR REPLACE INTO cache_owner (id, owner) VALUES (0, ?)");
        write.bind(1, value);
        write.step();
        write.reset();
    }

    // Ends a write transaction that a failure left open; harmless when none is.
    void rollback() {
        if (!sqlite3_get_autocommit(db.handle()))
            sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }

    SqliteStatement &cached(const char *sql) {
        auto it = statements.find(sql);
        if (it == statements.end())
            it = statements.emplace(sql, db.prepare(sql, true)).first;
        return it->second;
    }

    void bindAll(SqliteStatement &statement, const QList<QVariant> &args) {
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QVariant &arg = args[i];
            if (arg.typeId() == QMetaType::QString)
                statement.bind(int(i + 1), arg.toString());
            else
                statement.bind(int(i + 1), arg.toLongLong());
        }
    }

    template <typename Record> QList<Record> readAll(SqliteStatement &statement) {
        struct ResetOnExit {
            SqliteStatement &s;
            ~ResetOnExit() { s.reset(); }
        } resetOnExit{statement};
        const int dataColumn = statement.columnIndex("data");
        QList<Record> records;
        while (statement.step())
            records.append(decode<Record>(statement.columnUtf8(dataColumn)));
        return records;
    }

    // The records of the given rowids, in that order; a rowid without a row is passed over.
    template <typename Record> QList<Record> readRows(const QByteArray &rowSql, const QList<qint64> &ids) {
        SqliteStatement row = reader.prepare(rowSql);
        QList<Record> records;
        records.reserve(ids.size());
        for (const qint64 id : ids) {
            row.bind(1, id);
            records.append(readAll<Record>(row));
        }
        return records;
    }

    template <typename Record> Record decode(QByteArrayView data) {
        padded.resize(std::size_t(data.size()) + simdjson::SIMDJSON_PADDING);
        std::copy(data.begin(), data.end(), padded.begin());
        try {
            simdjson::ondemand::document document = parser.iterate(
                simdjson::padded_string_view(padded.data(), std::size_t(data.size()), padded.size()));
            if (simdjson::ondemand::json_type(document.type()) != simdjson::ondemand::json_type::object)
                throw TypeError(QStringLiteral("IptvCacheDb: a stored record is not a JSON object"));
            simdjson::ondemand::object object = document.get_object();
            Record record = Record::fromJson(object);
            if (document.current_location().error() == simdjson::SUCCESS)
                throw FormatError(QStringLiteral("IptvCacheDb: text after a stored record"));
            return record;
        } catch (const simdjson::simdjson_error &e) {
            throw FormatError(QStringLiteral("IptvCacheDb: a stored record is not valid JSON (%1)")
                                  .arg(QString::fromUtf8(e.what())));
        }
    }
};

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

namespace {

QByteArray savedName(const char *kind, const char *table) {
    return QByteArray(kind) + ' ' + table;
}

// The index kept in the file for the catalogue as it is at `generation`, if there is a sound one.
// Read in one transaction, so that the bytes are those of the row found.
template <typename Index>
std::shared_ptr<const Index> loadSaved(SqliteDatabase &db, const QByteArray &name, quint64 generation) {
    SqliteTransaction snapshot(db);
    SqliteStatement saved = db.prepare("SELECT rowid FROM saved_indexes WHERE name = ? AND stamp = ?");
    saved.bindUtf8(1, name);
    saved.bind(2, qint64(generation));
    if (!saved.step())
        return nullptr;
    sqlite3_blob *blob = nullptr;
    if (sqlite3_blob_open(db.handle(), "main", "saved_indexes", "data", saved.columnInt64(0), 0, &blob) !=
        SQLITE_OK) {
        sqlite3_blob_close(blob);
        return nullptr;
    }
    const struct CloseOnExit {
        sqlite3_blob *blob;
        ~CloseOnExit() { sqlite3_blob_close(blob); }
    } close{blob};
    IndexBlobReader bytes(
        sqlite3_blob_bytes(blob),
        [blob](qsizetype offset, void *into, qsizetype size) {
            return size <= INT_MAX && sqlite3_blob_read(blob, into, int(size), int(offset)) == SQLITE_OK;
        },
        Index::kSavedTag);
    return Index::load(bytes, generation);
}

// Keeps the index in the file, unless the catalogue changed after it was read. Never waits for a
// save of catalogue rows: false when one holds the file, and a later prepareIndexes() tries again.
template <typename Index> bool saveIndex(SqliteDatabase &db, const QByteArray &name, const Index &index) {
    const QByteArray bytes = index.save();
    int rc = SQLITE_ERROR;
    sqlite3_busy_timeout(db.handle(), 0);
    {
        SqliteStatement save =
            db.prepare("INSERT OR REPLACE INTO saved_indexes (name, stamp, data) SELECT ?1, ?2, ?3 "
                       "WHERE (SELECT stamp FROM catalogue_stamp) = ?2");
        save.bindUtf8(1, name);
        save.bind(2, qint64(index.generation()));
        sqlite3_bind_blob64(save.handle(), 3, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC);
        rc = sqlite3_step(save.handle());
    }
    sqlite3_busy_timeout(db.handle(), 5000);
    if (rc != SQLITE_DONE && rc != SQLITE_BUSY)
        qCWarning(lcCache).noquote() << "IptvCacheDb: keeping an index failed:" << sqlite3_errstr(rc);
    return rc == SQLITE_DONE;
}

} // namespace

// Called on the worker or the UI thread. The table's index if it is current; otherwise none, and one
// is read from the file or built on the index thread, so that no read waits for a build: until
// it is there, SQLite answers. On the worker (`loadHere`, its reader) an index kept in the file is
// read at once: a few megabytes, against a scan of the whole table.
template <typename Index>
std::shared_ptr<const Index> IptvCacheDb::currentIndex(IndexSlots<Index> &kept, const char *table,
                                                       IndexBuilder<Index> build, SqliteDatabase *loadHere) {
    const quint64 generation = m_connection->generation.load();
    const QByteArray name = savedName(Index::kSavedAs, table);
    {
        const std::lock_guard lock(m_indexMutex);
        IndexSlot<Index> &slot = kept[table];
        if (slot.index && slot.index->generation() == generation)
            return slot.index;
        if (slot.building && *slot.building == generation)
            return nullptr;
    }
    if (loadHere) {
        if (auto saved = loadSaved<Index>(*loadHere, name, generation)) {
            const std::lock_guard lock(m_indexMutex);
            IndexSlot<Index> &slot = kept[table];
            if (!slot.index || slot.index->generation() < generation)
                slot = {saved, slot.building, true};
            return saved;
        }
    }
    const std::lock_guard lock(m_indexMutex);
    IndexSlot<Index> &slot = kept[table];
    if (slot.building && *slot.building == generation)
        return nullptr;
    slot.building = generation;
    m_indexPool.start([this, &kept, table, build, generation, name] {
        std::shared_ptr<const Index> index;
        bool fromFile = false;
        try {
            SqliteDatabase &db = backgroundConnection(m_indexer, m_path);
            index = loadSaved<Index>(db, name, generation);
            fromFile = index != nullptr;
            if (!index)
                index = build(db, generation);
        } catch (const std::exception &e) {
            qCWarning(lcCache).noquote()
                << "IptvCacheDb: an index of" << table << "failed:" << QString::fromUtf8(e.what());
        }
        {
            const std::lock_guard done(m_indexMutex);
            IndexSlot<Index> &built = kept[table];
            if (index && (!built.index || built.index->generation() < generation))
                built = {index, built.building, fromFile};
            if (built.building == generation)
                built.building.reset();
        }
        // Saved after the builds queued meanwhile: after a refresh all three tables wait for theirs.
        if (index && !fromFile)
            m_indexPool.start([this, &kept, table, index] { keepInFile(kept, table, index); });
    });
    return nullptr;
}

// On the index thread: saves a built index and notes that it is kept.
template <typename Index>
void IptvCacheDb::keepInFile(IndexSlots<Index> &kept, const char *table, std::shared_ptr<const Index> index) {
    bool saved = false;
    try {
        saved = saveIndex(backgroundConnection(m_indexer, m_path), savedName(Index::kSavedAs, table), *index);
    } catch (const std::exception &e) {
        qCWarning(lcCache).noquote() << "IptvCacheDb: keeping an index failed:"
                                     << QString::fromUtf8(e.what());
    }
    if (saved) {
        const std::lock_guard lock(m_indexMutex);
        IndexSlot<Index> &slot = kept[table];
        if (slot.index == index)
            slot.saved = true;
        scheduleCheckpoint();
    }
}

// Saves, on the index thread, the current indexes that a save of rows kept out of the file.
template <typename Index> void IptvCacheDb::keepUnsavedInFile(IndexSlots<Index> &kept) {
    const quint64 generation = m_connection->generation.load();
    const std::lock_guard lock(m_indexMutex);
    for (auto &[table, slot] : kept) {
        if (!slot.index || slot.saved || slot.index->generation() != generation)
            continue;
        m_indexPool.start(
            [this, &kept, table = table, index = slot.index] { keepInFile(kept, table, index); });
    }
}

std::shared_ptr<const OrderIndex> IptvCacheDb::currentOrderIndex(const OrderedTable &table,
                                                                 SqliteDatabase *loadHere) {
    return currentIndex<OrderIndex>(
        m_orderIndexes, table.name,
        [&table](SqliteDatabase &db, quint64 generation) {
            return OrderIndex::build(db, table.name, table.orders, generation);
        },
        loadHere);
}

std::shared_ptr<const NameIndex> IptvCacheDb::currentNameIndex(const char *table, SqliteDatabase *loadHere) {
    return currentIndex<NameIndex>(
        m_nameIndexes, table,
        [table](SqliteDatabase &db, quint64 generation) { return NameIndex::build(db, table, generation); },
        loadHere);
}

void IptvCacheDb::prepareIndexes() {
    if (!m_hasDatabase)
        return;
    // The biggest table first: its pages are the slowest to sort without one.
    for (const OrderedTable *table : {&kMovieTable, &kSeriesTable, &kLiveTable})
        currentOrderIndex(*table, nullptr);
    keepUnsavedInFile(m_orderIndexes);
    keepUnsavedInFile(m_nameIndexes);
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

template <typename Record>
QCoro::Task<QList<Record>> IptvCacheDb::select(QByteArray sql, QList<QVariant> args) {
    if (!m_hasDatabase)
        co_return QList<Record>();
    co_await afterPendingClears();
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

QCoro::Task<QList<LiveChannelModel>> IptvCacheDb::getLiveChannels(std::optional<QString> categoryId) {
    if (categoryId)
        return select<LiveChannelModel>("SELECT * FROM live_channels WHERE category_id = ?", {*categoryId});
    return select<LiveChannelModel>("SELECT * FROM live_channels", {});
}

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
    const int number = orderNumber(orderBy, table.orders);
    if (!m_hasDatabase)
        co_return QList<Record>();
    co_await afterPendingClears();
    QList<QVariant> args;
    const QByteArray sql =
        pageQuery(table.name, inList(categoryIds, args), orderClause(number, table.orders));
    args << limit << offset;
    const QByteArray rowSql = QByteArray("SELECT * FROM ") + table.name + " WHERE rowid = ?";
    auto job = [this, c = m_connection.get(), &table, number, ids = categoryIds.value_or(QStringList()),
                limit, offset, sql, args, rowSql] {
        if (const auto index = currentOrderIndex(table, &c->reader))
            return c->readRows<Record>(rowSql, index->page(number, ids, limit, offset));
        SqliteStatement statement = c->reader.prepare(sql);
        c->bindAll(statement, args);
        return c->readAll<Record>(statement);
    };
    co_return take(co_await onWorker(m_pool, m_awaiting.get(), std::move(job)));
}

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

template <typename Record>
QCoro::Task<QList<Record>> IptvCacheDb::searchNames(const char *table, const char *rowSql, QString query,
                                                    int limit, int offset) {
    if (!m_hasDatabase)
        co_return QList<Record>();
    const QByteArray sql = QByteArray("SELECT * FROM ") + table + " WHERE name LIKE ? LIMIT ? OFFSET ?";
    QList<QVariant> args{QString(u'%' + query + u'%'), limit, offset};
    // "%" and "_" are LIKE's wildcards: such a text is left to SQLite.
    if (query.contains(u'%') || query.contains(u'_'))
        co_return co_await select<Record>(sql, std::move(args));
    co_await afterPendingClears();
    Connection *c = m_connection.get();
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

QCoro::Task<int> IptvCacheDb::countNameMatches(const char *table, QString query) {
    if (!m_hasDatabase)
        co_return 0;
    const QByteArray sql = QByteArray("SELECT COUNT(*) FROM ") + table + " WHERE name LIKE ?";
    const QList<QVariant> args{QString(u'%' + query + u'%')};
    const bool wildcards = query.contains(u'%') || query.contains(u'_');
    co_await afterPendingClears();
    Connection *c = m_connection.get();
    auto job = [this, c, table, text = query.toUtf8(), sql, args, wildcards] {
        if (!wildcards) {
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
              "DELETE FROM series_items", "DELETE FROM saved_indexes"})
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
