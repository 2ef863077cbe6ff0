#pragma once

#include "data/local/input_wake_up.h"
#include "data/models/live_channel_model.h"
#include "data/models/series_model.h"
#include "data/models/vod_item_model.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QMutex>
#include <QPromise>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class SqliteStatement;

// Records of one catalogue table turned into the rows that store them: the record's JSON text and
// the filter and order columns, all as UTF-8, in compact pieces. Building rows is the costly half of
// a save, so decoding workers build them as they go (add() is thread-safe) and the database thread
// only inserts.
//
// Rows may be saved while they are still being added (IptvCacheDb::saveRowsAsAdded): given the
// decoder's piece size, the pieces are taken in list order as soon as every piece before them has
// come, and a piece whose keys lie clear of every piece taken before goes into the table at once and
// is freed. The others (a list not in key order) wait for the end and go in sorted with the rest.
class CatalogueRows {
public:
    enum class Table { LiveChannels, VodItems, SeriesItems };
    enum class Input { Open, Finished, Abandoned };

    // pieceSize: the elements per piece of the decoder that calls add() (every firstIndex is then a
    // multiple of it); 0 when the rows are only saved after the last add().
    explicit CatalogueRows(Table table, qsizetype pieceSize = 0)
        : m_table(table)
        , m_pieceSize(pieceSize) {}
    CatalogueRows(const CatalogueRows &) = delete;
    CatalogueRows &operator=(const CatalogueRows &) = delete;

    // firstIndex: the position of records[0] in the whole list. Of two rows with the same key, the
    // one with the higher position is the one stored. The record type must match the table.
    // A piece of a streamed list must be added even when it holds no record.
    void add(qsizetype firstIndex, const QList<LiveChannelModel> &records);
    void add(qsizetype firstIndex, const QList<VodItemModel> &records);
    void add(qsizetype firstIndex, const QList<SeriesModel> &records);
    // The end of the input: every piece has been added, or the list turned out broken and nothing
    // of it may be kept. Either wakes a save waiting for more.
    void finish() { end(Input::Finished); }
    void abandon() { end(Input::Abandoned); }

    Table table() const { return m_table; }
    qsizetype size() const;     // rows held, i.e. added and not yet inserted
    qsizetype received() const; // records added in all, inserted or not
    Input input() const;
    // Ready when a piece has been added or the input has ended since the last call.
    QFuture<void> whenMore();

    // For the database thread.
    struct Row {
        qint64 key;
        qint64 position;
        quint32 piece;
        quint32 start;                 // of the first text in the piece's bytes
        std::array<qint32, 4> lengths; // of the texts in order; -1 is NULL
        std::optional<double> rating;  // movies and series only
    };
    // Inserts the pieces that can go in before the end (see above) and frees them. Returns the
    // number of rows inserted.
    qsizetype insertInOrder(SqliteStatement &insert);
    // Every row still held in ascending key order, a duplicated key in list order: inserting in key
    // order keeps each transaction on a few pages of the table, and the later duplicate replaces
    // the earlier one. After the input has ended.
    std::vector<const Row *> sortedRows() const;
    // Binds a row of sortedRows() to the table's insert statement (its parameters in the table's
    // column order).
    void bind(SqliteStatement &insert, const Row &row) const;

private:
    struct Piece {
        QByteArray bytes;
        std::vector<Row> rows;
        qint64 minKey = 0, maxKey = 0;
    };
    template <typename Record, typename Fill>
    void addPiece(qsizetype firstIndex, const QList<Record> &records, Fill fill);
    void end(Input input);
    void bindRow(SqliteStatement &insert, const Piece &piece, const Row &row) const;

    const Table m_table;
    const qsizetype m_pieceSize;
    mutable QMutex m_mutex;
    // By piece number (firstIndex / pieceSize) when streamed, else in the order added; empty once
    // inserted. Guarded by m_mutex while rows may still be added.
    std::vector<std::unique_ptr<Piece>> m_pieces;
    std::vector<bool> m_arrived;
    Input m_input = Input::Open;
    qsizetype m_received = 0;
    InputWakeUp m_wakeUp;
    // Database thread only: the next piece to consider, and the key ranges of the pieces taken so
    // far, inserted or kept for the end.
    std::size_t m_nextPiece = 0;
    std::vector<std::pair<qint64, qint64>> m_takenRanges;
};
