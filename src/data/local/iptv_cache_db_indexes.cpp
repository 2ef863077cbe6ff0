#include "data/local/iptv_cache_db.h"

#include "core/utils/log_categories.h"
#include "data/local/index_blob.h"
#include "data/local/iptv_cache_connection.h"
#include "data/local/name_index.h"
#include "data/local/order_index.h"

#include <QDebug>
#include <QtConcurrent/QtConcurrentRun>

// The kept indexes: read from the file, built on the index thread, saved back.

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
