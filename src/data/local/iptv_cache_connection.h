#pragma once

// The catalogue cache's connections and how its work reaches its worker thread. Only the cache's
// own sources include this.

#include "data/local/iptv_cache_db.h"

#include "core/errors/errors.h"
#include "core/utils/owned_wait.h"
#include "sqlite_wrapper.h"

#include <QByteArrayView>
#include <QFileInfo>
#include <QList>
#include <QThreadPool>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <exception>
#include <optional>
#include <simdjson.h>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace CacheJobs {

inline constexpr const char *kSchema = R"(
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
CREATE TABLE IF NOT EXISTS guide_channels (id TEXT PRIMARY KEY, name TEXT NOT NULL, icon TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS guide_programmes (channel TEXT NOT NULL, start INTEGER NOT NULL, stop INTEGER NOT NULL,
    title TEXT NOT NULL, description TEXT NOT NULL, category TEXT NOT NULL, episode TEXT NOT NULL, icon TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS guide_by_channel ON guide_programmes (channel, start);
CREATE TABLE IF NOT EXISTS guide_state (id INTEGER PRIMARY KEY CHECK (id = 0), imported_at INTEGER NOT NULL,
    channels INTEGER NOT NULL, programmes INTEGER NOT NULL);
)";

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

} // namespace CacheJobs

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
        db.exec(CacheJobs::kSchema);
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
