#pragma once

#include "core/utils/async_lock.h"
#include "data/local/catalogue_rows.h"
#include "data/local/guide_bytes.h"
#include "data/models/category_model.h"
#include "data/models/live_channel_model.h"
#include "data/models/series_model.h"
#include "data/models/vod_item_model.h"
#include "data/models/xmltv_reader.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

class NameIndex;
class OrderIndex;
class SqliteDatabase;

// The local copy of the provider's catalogue ("iptv_cache.db"). Each record is stored whole as
// its JSON text next to the columns the queries filter and sort on.
//
// Call every operation from the UI thread and co_await it there. The SQLite work runs on this
// object's own single worker thread, one job at a time in the order queued, on two connections:
// writes on one, reads on the other. Writes take turns (first come, first served); a save replaces
// its table in one transaction whose chunks are separate jobs, so reads queued meanwhile run
// between them and see the old table until the new one is complete. A failed or interrupted save
// (even a killed process) leaves the old table as it was. Reads issued after clearAll() wait for it.
//
// Without a database handle (init failed, or was not called) reads give an empty list or 0 and
// writes return at once. Statement failures throw DatabaseError; a stored record that no longer
// decodes fails the read with TypeError or FormatError.
class IptvCacheDb {
public:
    explicit IptvCacheDb(QString path);
    ~IptvCacheDb(); // waits for queued work; coroutines still waiting on it never resume
    IptvCacheDb(const IptvCacheDb &) = delete;
    IptvCacheDb &operator=(const IptvCacheDb &) = delete;

    // Opens or creates the file. Never fails: on error it logs and keeps no handle.
    QCoro::Task<> init();
    bool hasDatabase() const { return m_hasDatabase; }
    // init() found the file damaged (not a database, or cut short), renamed it to
    // "<name>.damaged-<time>" beside it and started an empty one.
    bool rebuiltAfterDamage() const { return m_rebuiltAfterDamage; }
    // Renames the file and its log to "<path>.damaged-<time>…"; answers the new name.
    static QString setAside(const QString &path);
    // The account ("server\nuser") whose catalogue the file holds, as the last clearAll(owner) or
    // claim() recorded it in the file; none for a new file. Whatever is kept elsewhere about the
    // content (the "cached" flags) may be trusted only for this owner: a file created anew, or
    // replaced, has none, however long ago the flags were written and whenever the process died.
    std::optional<QString> owner() const { return m_owner; }
    // A file written before owners were recorded: it holds catalogue tables but names no owner.
    bool predatesOwners() const { return m_predatesOwners; }
    // Records the owner of the content as it is (no clear). The value holds at once; the file
    // follows in the background.
    void claim(QString owner);

    // type is "live", "vod" or "series"; the list order is kept.
    QCoro::Task<> saveCategories(QString type, QList<CategoryModel> categories);
    // Replaces the whole table, or only the given category's channels.
    QCoro::Task<> saveLiveChannels(QList<LiveChannelModel> channels,
                                   std::optional<QString> categoryId = std::nullopt);
    QCoro::Task<> saveVodItems(QList<VodItemModel> movies);
    QCoro::Task<> saveSeriesItems(QList<SeriesModel> series);
    // The same replacement from rows built beforehand (a list decoded straight into rows); the
    // categoryId limits it as for saveLiveChannels. Ends the rows' input: nothing may be added any more.
    QCoro::Task<> saveRows(std::shared_ptr<CatalogueRows> rows,
                           std::optional<QString> categoryId = std::nullopt);
    // The same replacement while the rows are still being added, in the same one transaction: it
    // begins as soon as the writes before it are done and inserts pieces as they come (see
    // CatalogueRows). It commits once rows->finish() has been called; after rows->abandon() it rolls
    // back, so the old table stays whole, and returns without an error.
    QCoro::Task<> saveRowsAsAdded(std::shared_ptr<CatalogueRows> rows,
                                  std::optional<QString> categoryId = std::nullopt);

    QCoro::Task<QList<CategoryModel>> getCategories(QString type);
    QCoro::Task<QList<LiveChannelModel>> getLiveChannels(std::optional<QString> categoryId = std::nullopt);
    // The channels of these ids that the cache holds, in the order given.
    QCoro::Task<QList<LiveChannelModel>> getLiveChannelsByIds(QList<qint64> streamIds);
    QCoro::Task<QList<LiveChannelModel>> getLiveChannelsPaginated(std::optional<QString> categoryId,
                                                                  int limit, int offset);
    QCoro::Task<int> getLiveChannelCount();

    // orderBy: absent or empty for table order, else one of "added DESC", "name ASC",
    // "rating DESC"; any other text throws DatabaseError before anything runs.
    // categoryIds: absent or empty for all categories.
    QCoro::Task<QList<VodItemModel>> getVodItems();
    QCoro::Task<QList<VodItemModel>> getVodItemsPaginated(std::optional<QStringList> categoryIds, int limit,
                                                          int offset,
                                                          std::optional<QString> orderBy = std::nullopt);
    QCoro::Task<int> getVodItemCount(std::optional<QStringList> categoryIds = std::nullopt);
    QCoro::Task<std::optional<VodItemModel>> getVodItem(qint64 streamId);

    // orderBy: as for movies, with "last_modified DESC" in place of "added DESC".
    QCoro::Task<QList<SeriesModel>> getSeriesItems();
    QCoro::Task<QList<SeriesModel>> getSeriesItemsPaginated(std::optional<QStringList> categoryIds, int limit,
                                                            int offset,
                                                            std::optional<QString> orderBy = std::nullopt);
    QCoro::Task<int> getSeriesItemCount(std::optional<QStringList> categoryIds = std::nullopt);

    // Names containing query ("%" and "_" act as wildcards; ASCII letters match either case).
    QCoro::Task<QList<LiveChannelModel>> searchLiveChannels(QString query, int limit, int offset);
    QCoro::Task<QList<VodItemModel>> searchVodItems(QString query, int limit, int offset);
    QCoro::Task<QList<SeriesModel>> searchSeriesItems(QString query, int limit, int offset);
    // How many names of the table ("live_channels", "vod_items", "series_items") the search finds.
    QCoro::Task<int> countNameMatches(const char *table, QString query);

    // Replaces the whole guide (XMLTV, plain or gzip) with the one whose bytes come through `bytes`,
    // read as they arrive, in one transaction: a document cut off, or that is no guide, or whose
    // input is abandoned, leaves the previous guide whole. Titles in `language` are preferred.
    QCoro::Task<GuideImport> saveGuide(std::shared_ptr<GuideBytes> bytes, QString language);
    // The programmes of a guide channel that overlap [from, to), by start.
    QCoro::Task<QList<GuideProgramme>> guideProgrammes(QString channel, qint64 from, qint64 to);
    // When the guide was imported (Unix seconds) and how much it holds; none before the first import.
    struct GuideState {
        qint64 importedAt = 0;
        qint64 channels = 0;
        qint64 programmes = 0;
    };
    QCoro::Task<std::optional<GuideState>> guideState();

    // Empties every catalogue table and the guide; with an owner, records it in the same transaction
    // (and at once for owner()).
    QCoro::Task<> clearAll(std::optional<QString> owner = std::nullopt);

    // Starts reading (from the file) or building, in the background, the order indexes that are not
    // current, so that pages and counts read from memory sooner after a start or a refresh, and
    // keeps in the file the current indexes that are not kept yet (a save of rows held it). Until
    // an index is there, SQLite answers. Without this call the first read of a table starts its build.
    void prepareIndexes();

    // Blocks until the background work queued so far (index builds and saves, checkpoints) has
    // finished (tests, benchmarks).
    void waitForCheckpoint() {
        m_indexPool.waitForDone(); // first: keeping an index queues a checkpoint
        m_checkpointPool.waitForDone();
    }

    // Rows inserted per worker job of the three catalogue saves; reads run between the jobs.
    static constexpr int chunkSize = 2000;

private:
    struct Connection;

    template <typename Record>
    QCoro::Task<> saveRecords(CatalogueRows::Table table, QList<Record> records,
                              std::optional<QString> categoryId);
    template <typename Record> QCoro::Task<QList<Record>> select(QByteArray sql, QList<QVariant> args);
    // Through the table's NameIndex once built; rowSql reads one record by rowid.
    template <typename Record>
    QCoro::Task<QList<Record>> searchNames(const char *table, const char *rowSql, QString query, int limit,
                                           int offset);

    // A table of records kept in categories and shown in one of a few orders (the only ORDER BY
    // clauses accepted; an entry may be null).
    struct OrderedTable {
        const char *name;
        std::array<const char *, 3> orders;
    };
    static constexpr OrderedTable kMovieTable{"vod_items", {"added DESC", "name ASC", "rating DESC"}};
    // Channels are shown in table order only; their OrderIndex holds just the rows' categories.
    static constexpr OrderedTable kLiveTable{"live_channels", {}};
    static constexpr OrderedTable kSeriesTable{"series_items",
                                               {"last_modified DESC", "name ASC", "rating DESC"}};
    template <typename Record>
    QCoro::Task<QList<Record>> orderedPage(const OrderedTable &table, std::optional<QStringList> categoryIds,
                                           int limit, int offset, std::optional<QString> orderBy);
    QCoro::Task<int> countIn(const OrderedTable &table, std::optional<QStringList> categoryIds);
    QCoro::Task<> afterPendingClears();
    void scheduleCheckpoint();
    static SqliteDatabase &backgroundConnection(std::unique_ptr<SqliteDatabase> &connection,
                                                const QString &path);
    // The tables' in-memory indexes, built on the index thread and used on the worker; each
    // is kept in the file too, for the next run.
    template <typename Index> struct IndexSlot {
        std::shared_ptr<const Index> index;
        std::optional<quint64> building; // the generation being built
        bool saved = false;              // `index` is in the file
    };
    template <typename Index> using IndexSlots = std::unordered_map<const char *, IndexSlot<Index>>;
    template <typename Index>
    using IndexBuilder = std::function<std::shared_ptr<const Index>(SqliteDatabase &, quint64 generation)>;
    template <typename Index>
    std::shared_ptr<const Index> currentIndex(IndexSlots<Index> &kept, const char *table,
                                              IndexBuilder<Index> build, SqliteDatabase *loadHere);
    template <typename Index>
    void keepInFile(IndexSlots<Index> &kept, const char *table, std::shared_ptr<const Index> index);
    template <typename Index> void keepUnsavedInFile(IndexSlots<Index> &kept);
    std::shared_ptr<const OrderIndex> currentOrderIndex(const OrderedTable &table, SqliteDatabase *loadHere);
    std::shared_ptr<const NameIndex> currentNameIndex(const char *table, SqliteDatabase *loadHere);
    QCoro::Task<> writeOwner(QString owner);

    QString m_path;
    bool m_hasDatabase = false;
    // Parent of the watchers of worker jobs being awaited (see OwnedWait).
    std::unique_ptr<QObject> m_awaiting = std::make_unique<QObject>();
    std::optional<QString> m_owner;
    bool m_predatesOwners = false;
    bool m_rebuiltAfterDamage = false;
    AsyncLock m_writeLock;
    int m_pendingClears = 0;
    std::unique_ptr<Connection> m_connection; // used on the worker thread only
    QThreadPool m_pool;
    // The WAL checkpoints, and the indexes' builds and saves: each their own thread and connection,
    // so that after a refresh the new indexes are not queued behind the checkpoint of its writes.
    std::unique_ptr<SqliteDatabase> m_checkpointer;
    std::atomic<bool> m_checkpointQueued{false};
    QThreadPool m_checkpointPool;
    std::unique_ptr<SqliteDatabase> m_indexer;
    std::mutex m_indexMutex;
    IndexSlots<OrderIndex> m_orderIndexes;
    IndexSlots<NameIndex> m_nameIndexes;
    QThreadPool m_indexPool;
};
