#include "catalogue_rows.h"

#include "data/models/json_text_writer.h"
#include "sqlite_wrapper.h"

#include <QMutexLocker>
#include <algorithm>

namespace {

qint32 appendText(QByteArray &bytes, const QString &text) {
    const qsizetype before = bytes.size();
    bytes += text.toUtf8();
    return qint32(bytes.size() - before);
}

qint32 appendText(QByteArray &bytes, const std::optional<QString> &text) {
    return text ? appendText(bytes, *text) : -1;
}

template <typename Record> qint32 appendJson(QByteArray &bytes, const Record &record) {
    const qsizetype before = bytes.size();
    JsonTextWriter writer(bytes);
    record.writeJson(writer);
    return qint32(bytes.size() - before);
}

} // namespace

template <typename Record, typename Fill>
void CatalogueRows::addPiece(qsizetype firstIndex, const QList<Record> &records, Fill fill) {
    if (records.isEmpty())
        return;
    Piece piece;
    piece.bytes.reserve(records.size() * 512);
    piece.rows.reserve(std::size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        Row row{};
        row.position = firstIndex + i;
        row.start = quint32(piece.bytes.size());
        row.lengths.fill(-1);
        fill(piece.bytes, records[i], row);
        piece.rows.push_back(row);
    }
    const QMutexLocker lock(&m_mutex);
    const auto number = quint32(m_pieces.size());
    for (Row &row : piece.rows)
        row.piece = number;
    m_pieces.push_back(std::move(piece));
}

void CatalogueRows::add(qsizetype firstIndex, const QList<LiveChannelModel> &records) {
    Q_ASSERT(m_table == Table::LiveChannels);
    addPiece(firstIndex, records, [](QByteArray &bytes, const LiveChannelModel &channel, Row &row) {
        row.key = channel.streamId;
        row.lengths[0] = appendText(bytes, channel.categoryId);
        row.lengths[1] = appendText(bytes, channel.name);
        row.lengths[2] = appendJson(bytes, channel);
    });
}

void CatalogueRows::add(qsizetype firstIndex, const QList<VodItemModel> &records) {
    Q_ASSERT(m_table == Table::VodItems);
    addPiece(firstIndex, records, [](QByteArray &bytes, const VodItemModel &movie, Row &row) {
        row.key = movie.streamId;
        row.lengths[0] = appendText(bytes, movie.categoryId.value_or(QString())); // the JSON keeps null
        row.lengths[1] = appendText(bytes, movie.name);
        row.lengths[2] = appendText(bytes, movie.added);
        row.lengths[3] = appendJson(bytes, movie);
        row.rating = movie.rating;
    });
}

void CatalogueRows::add(qsizetype firstIndex, const QList<SeriesModel> &records) {
    Q_ASSERT(m_table == Table::SeriesItems);
    addPiece(firstIndex, records, [](QByteArray &bytes, const SeriesModel &item, Row &row) {
        row.key = item.seriesId;
        row.lengths[0] = appendText(bytes, item.categoryId);
        row.lengths[1] = appendText(bytes, item.name);
        row.lengths[2] = appendText(bytes, item.lastModified);
        row.lengths[3] = appendJson(bytes, item);
        row.rating = item.rating;
    });
}

qsizetype CatalogueRows::size() const {
    const QMutexLocker lock(&m_mutex);
    qsizetype rows = 0;
    for (const Piece &piece : m_pieces)
        rows += qsizetype(piece.rows.size());
    return rows;
}

std::vector<const CatalogueRows::Row *> CatalogueRows::sortedRows() const {
    const QMutexLocker lock(&m_mutex);
    std::vector<const Row *> rows;
    for (const Piece &piece : m_pieces) {
        for (const Row &row : piece.rows)
            rows.push_back(&row);
    }
    std::sort(rows.begin(), rows.end(), [](const Row *a, const Row *b) {
        return a->key != b->key ? a->key < b->key : a->position < b->position;
    });
    return rows;
}

void CatalogueRows::bind(SqliteStatement &insert, const Row &row) const {
    const char *text = m_pieces[row.piece].bytes.constData() + row.start;
    auto bindText = [&](int parameter, qint32 length) {
        if (length < 0) {
            insert.bindNull(parameter);
            return;
        }
        insert.bindUtf8(parameter, QByteArrayView(text, length));
        text += length;
    };
    insert.bind(1, row.key);
    bindText(2, row.lengths[0]); // category_id
    bindText(3, row.lengths[1]); // name
    bindText(4, row.lengths[2]); // data of a channel; added or last_modified of a movie or series
    if (m_table == Table::LiveChannels)
        return;
    insert.bind(5, row.rating);
    bindText(6, row.lengths[3]); // data
}
