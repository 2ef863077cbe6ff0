#pragma once

#include "data/models/live_channel_model.h"
#include "data/models/series_model.h"
#include "data/models/vod_item_model.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <array>
#include <optional>
#include <vector>

class SqliteStatement;

// Records of one catalogue table turned into the rows that store them: the record's JSON text and
// the filter and order columns, all as UTF-8, in compact pieces. Building rows is the costly half of
// a save, so decoding workers build them as they go (add() is thread-safe) and the database thread
// only inserts.
class CatalogueRows {
public:
    enum class Table { LiveChannels, VodItems, SeriesItems };

    explicit CatalogueRows(Table table)
        : m_table(table) {}
    CatalogueRows(const CatalogueRows &) = delete;
    CatalogueRows &operator=(const CatalogueRows &) = delete;

    // firstIndex: the position of records[0] in the whole list. Of two rows with the same key, the
    // one with the higher position is the one stored. The record type must match the table.
    void add(qsizetype firstIndex, const QList<LiveChannelModel> &records);
    void add(qsizetype firstIndex, const QList<VodItemModel> &records);
    void add(qsizetype firstIndex, const QList<SeriesModel> &records);

    Table table() const { return m_table; }
    qsizetype size() const;

    // For the database thread, after the last add().
    struct Row {
        qint64 key;
        qint64 position;
        quint32 piece;
        quint32 start;                 // of the first text in the piece's bytes
        std::array<qint32, 4> lengths; // of the texts in order; -1 is NULL
        std::optional<double> rating;  // movies and series only
    };
    // Every row in ascending key order, a duplicated key in list order: inserting in key order
    // keeps each transaction on a few pages of the table, and the later duplicate replaces the
    // earlier one.
    std::vector<const Row *> sortedRows() const;
    // Binds a row to the table's insert statement (its parameters in the table's column order).
    void bind(SqliteStatement &insert, const Row &row) const;

private:
    struct Piece {
        QByteArray bytes;
        std::vector<Row> rows;
    };
    template <typename Record, typename Fill>
    void addPiece(qsizetype firstIndex, const QList<Record> &records, Fill fill);

    const Table m_table;
    mutable QMutex m_mutex;
    std::vector<Piece> m_pieces;
};
