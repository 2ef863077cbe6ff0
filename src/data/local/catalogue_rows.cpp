/*
 * Encodes catalogue records into pieces, each one byte buffer plus rows that point into it, and
 * feeds them to an SQLite insert statement. The add() overloads build a piece and hand it over
 * under the mutex, which also wakes a waiting save. insertInOrder() can drain pieces while input
 * is still open; what it leaves behind is read through sortedRows() and bind() once the input has
 * ended.
 */
#include "catalogue_rows.h"

#include "data/models/json_text_writer.h"
#include "sqlite_wrapper.h"

#include <QMutexLocker>
#include <algorithm>

namespace {

// Returns the length in UTF-8 bytes, not characters ("é" counts 2), because bindRow() steps
// through the buffer by it. Empty text gives 0, which is distinct from the -1 for NULL.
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

// Encoding runs without the lock, so several workers can build pieces in parallel; only the
// handover at the end is serialised.
template <typename Record, typename Fill>
void CatalogueRows::addPiece(qsizetype firstIndex, const QList<Record> &records, Fill fill) {
    // An empty piece of a streamed list must still be marked as arrived, or insertInOrder() would
    // stop at its number for good.
    if (records.isEmpty() && m_pieceSize == 0)
        return;
    auto piece = std::make_unique<Piece>();
    // Only a size estimate to save reallocations; the buffer grows past it when needed.
    piece->bytes.reserve(records.size() * 512);
    piece->rows.reserve(std::size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        Row row{};
        row.position = firstIndex + i;
        row.start = quint32(piece->bytes.size());
        // Slots that fill() leaves alone stay NULL, such as the fourth of a channel. fill() must
        // append its texts in slot order, since only the first offset is stored.
        row.lengths.fill(-1);
        fill(piece->bytes, records[i], row);
        piece->rows.push_back(row);
    }
    if (!piece->rows.empty()) {
        const auto [least, most] = std::minmax_element(
            piece->rows.begin(), piece->rows.end(), [](const Row &a, const Row &b) { return a.key < b.key; });
        piece->minKey = least->key;
        piece->maxKey = most->key;
    }
    const QMutexLocker lock(&m_mutex);
    m_received += records.size();
    Q_ASSERT(m_pieceSize == 0 || firstIndex % m_pieceSize == 0);
    // With a piece size of 500, firstIndex 1000 is piece 2. If it comes first, the vectors grow to
    // 3 and slots 0 and 1 stay null until their pieces arrive. Unstreamed pieces are numbered by
    // arrival.
    const std::size_t number = m_pieceSize > 0 ? std::size_t(firstIndex / m_pieceSize) : m_pieces.size();
    if (m_pieces.size() <= number) {
        m_pieces.resize(number + 1);
        m_arrived.resize(number + 1);
    }
    // Set only now because an unstreamed piece gets its number under the lock; bind() needs it to
    // find the row's bytes.
    for (Row &row : piece->rows)
        row.piece = quint32(number);
    m_pieces[number] = std::move(piece);
    m_arrived[number] = true;
    m_wakeUp.notify();
}

void CatalogueRows::end(Input input) {
    const QMutexLocker lock(&m_mutex);
    // The first ending counts: abandon() after finish() changes nothing, nor the reverse.
    if (m_input != Input::Open)
        return;
    m_input = input;
    m_wakeUp.notify();
}

CatalogueRows::Input CatalogueRows::input() const {
    const QMutexLocker lock(&m_mutex);
    return m_input;
}

QFuture<void> CatalogueRows::whenMore() {
    const QMutexLocker lock(&m_mutex);
    // The state is read and the wait set up under one lock, so neither a new piece nor the end can
    // slip in between.
    return m_wakeUp.next(m_input != Input::Open);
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

qsizetype CatalogueRows::received() const {
    const QMutexLocker lock(&m_mutex);
    return m_received;
}

qsizetype CatalogueRows::size() const {
    const QMutexLocker lock(&m_mutex);
    qsizetype rows = 0;
    // A slot is null when its piece has not arrived or insertInOrder() has taken it.
    for (const auto &piece : m_pieces)
        rows += piece ? qsizetype(piece->rows.size()) : 0;
    return rows;
}

namespace {

// std::sort is not stable, so the position decides between equal keys: key 7 at positions 90 and 3
// comes out as 3, then 90, and the later one is inserted last.
bool keyOrder(const CatalogueRows::Row *a, const CatalogueRows::Row *b) {
    return a->key != b->key ? a->key < b->key : a->position < b->position;
}

} // namespace

// A piece whose key range meets no range taken before adds its rows on a few pages at the edge of
// what is there, as fast as one sorted insert of everything, and no row of it can meet an earlier
// duplicate. Lists in ascending or descending key order go in whole this way. A piece that meets
// an earlier one is kept for the end, and so is every later piece that meets it, so that the later
// duplicate still wins.
qsizetype CatalogueRows::insertInOrder(SqliteStatement &insert) {
    // Without a piece size the numbers follow arrival, not list order, so every row waits for
    // sortedRows().
    if (m_pieceSize == 0)
        return 0;
    qsizetype inserted = 0;
    for (;;) {
        std::unique_ptr<Piece> piece;
        {
            // Held only while a piece is chosen, so workers can go on adding during the inserts.
            const QMutexLocker lock(&m_mutex);
            if (m_nextPiece >= m_arrived.size() || !m_arrived[m_nextPiece])
                return inserted;
            const std::size_t number = m_nextPiece++;
            if (!m_pieces[number] || m_pieces[number]->rows.empty())
                continue;
            const Piece &candidate = *m_pieces[number];
            const bool clear =
                std::none_of(m_takenRanges.begin(), m_takenRanges.end(), [&](const auto &range) {
                    // Both ends are inclusive: against a taken range of 100 to 199, a piece of 200
                    // to 299 is clear and one of 199 to 250 is not.
                    return candidate.minKey <= range.second && range.first <= candidate.maxKey;
                });
            // Recorded even for a piece held back. Take key ranges 1-10, 5-20 and 15-30: the third
            // meets only the held second, and if it went in now, the second's older row for key 15
            // would replace its newer one at the end.
            m_takenRanges.emplace_back(candidate.minKey, candidate.maxKey);
            if (!clear)
                continue;
            piece = std::move(m_pieces[number]);
        }
        std::vector<const Row *> order;
        order.reserve(piece->rows.size());
        for (const Row &row : piece->rows)
            order.push_back(&row);
        std::sort(order.begin(), order.end(), keyOrder);
        for (const Row *row : order) {
            // bindRow() sets every parameter of the table, so nothing carries over from the
            // previous row; the statement has to be reset before SQLite accepts new bindings.
            bindRow(insert, *piece, *row);
            insert.step();
            insert.reset();
        }
        inserted += qsizetype(order.size());
    }
}

// The pointers lead into the pieces held here, so they last only as long as this object keeps
// those pieces.
std::vector<const CatalogueRows::Row *> CatalogueRows::sortedRows() const {
    const QMutexLocker lock(&m_mutex);
    std::vector<const Row *> rows;
    for (const auto &piece : m_pieces) {
        if (!piece)
            continue;
        for (const Row &row : piece->rows)
            rows.push_back(&row);
    }
    std::sort(rows.begin(), rows.end(), keyOrder);
    return rows;
}

void CatalogueRows::bind(SqliteStatement &insert, const Row &row) const {
    // Reads m_pieces without the lock, which is why no add() may still be running.
    bindRow(insert, *m_pieces[row.piece], row);
}

// The texts lie back to back from row.start. With start 1000 and lengths 2, 5, -1, 300, the
// category is at 1000, the name at 1002, the third is NULL and moves nothing, and the JSON is at
// 1007. The bindText() calls must therefore keep slot order.
void CatalogueRows::bindRow(SqliteStatement &insert, const Piece &piece, const Row &row) const {
    const char *text = piece.bytes.constData() + row.start;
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
    // A channel's JSON was already bound from slot 2, and it has no rating.
    if (m_table == Table::LiveChannels)
        return;
    insert.bind(5, row.rating);
    bindText(6, row.lengths[3]); // data
}
