#pragma once

// The shared body of the three full-list targets: a reply decoded whole and in pieces into table
// rows, each record read back from the text the cache stores, and each element read by the Qt JSON
// reader as well (the one stored maps and route arguments go through).

#include "fuzz_support.h"

#include "core/errors/errors.h"
#include "data/local/catalogue_rows.h"
#include "data/local/sqlite_wrapper.h"
#include "data/models/record_lists.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

#include <map>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace Fuzz {

template <typename Record> struct ListTarget {
    QList<Record> (*parse)(const QByteArray &);
    void (*decode)(const QByteArray &, qsizetype, const RecordPieceSink<Record> &);
    CatalogueRows::Table table;
    qint64 (*key)(const Record &);
    // The row's values after the key, in the table's column order: texts, the rating as a double,
    // an invalid QVariant for NULL.
    QVariantList (*columns)(const Record &);
};

// Which error a reader ended with; empty when it read the text.
struct Outcome {
    QByteArray error;
    QString message;
    bool failed() const { return !error.isEmpty(); }
};

template <typename F> Outcome run(F &&read) {
    try {
        read();
        return {};
    } catch (const AppError &e) {
        return {typeid(e).name(), e.message()};
    }
}

// The text the cache stores, read back the way it reads it.
template <typename Record> Record readStored(const QByteArray &stored) {
    simdjson::padded_string padded(stored.constData(), std::size_t(stored.size()));
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document = parser.iterate(padded);
    simdjson::ondemand::object object = document.get_object();
    Record record = Record::fromJson(object);
    FUZZ_CHECK(document.current_location().error() != simdjson::SUCCESS);
    return record;
}

template <typename Record> void checkStored(const Record &record) {
    const QByteArray stored = record.toJsonText();
    Record back;
    const Outcome read = run([&] { back = readStored<Record>(stored); });
    FUZZ_CHECK_EQUAL(read.error, QByteArray(),
                     QString::fromUtf8(stored) + QStringLiteral(" ") + read.message);
    FUZZ_CHECK_EQUAL(back, record, QString::fromUtf8(stored));
}

template <typename Record>
void checkRows(const ListTarget<Record> &target, const CatalogueRows &rows,
               const std::map<qsizetype, QList<Record>> &pieces, const QList<Record> &records) {
    // A row's position is that of its record in its piece, counted from the piece's first element.
    std::map<qsizetype, const Record *> byPosition;
    for (const auto &[first, piece] : pieces)
        for (qsizetype i = 0; i < piece.size(); ++i)
            byPosition.emplace(first + i, &piece[i]);

    static SqliteDatabase db(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The row's values as its insert statement receives them.
    static SqliteStatement live = db.prepare("SELECT ?1, ?2, ?3, ?4");
    static SqliteStatement other = db.prepare("SELECT ?1, ?2, ?3, ?4, ?5, ?6");
    SqliteStatement &select = target.table == CatalogueRows::Table::LiveChannels ? live : other;

    FUZZ_CHECK_EQUAL(rows.size(), records.size(), QString());
    const std::vector<const CatalogueRows::Row *> sorted = rows.sortedRows();
    FUZZ_CHECK_EQUAL(qsizetype(sorted.size()), records.size(), QString());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const CatalogueRows::Row &row = *sorted[i];
        const auto found = byPosition.find(row.position);
        FUZZ_CHECK(found != byPosition.end());
        if (i > 0) {
            const CatalogueRows::Row &before = *sorted[i - 1];
            FUZZ_CHECK(before.key < row.key || (before.key == row.key && before.position < row.position));
        }
        const Record &record = *found->second;
        FUZZ_CHECK_EQUAL(row.key, target.key(record), QString());

        rows.bind(select, row);
        FUZZ_CHECK(select.step());
        FUZZ_CHECK_EQUAL(select.columnInt64(0), target.key(record), QString());
        const QVariantList expected = target.columns(record);
        const int count = sqlite3_column_count(select.handle());
        FUZZ_CHECK_EQUAL(count, expected.size() + 1, QString());
        for (int column = 1; column < count; ++column) {
            const QVariant &want = expected[column - 1];
            const QString where = QStringLiteral("column %1").arg(column);
            const int type = sqlite3_column_type(select.handle(), column);
            if (!want.isValid())
                FUZZ_CHECK_EQUAL(type, SQLITE_NULL, where);
            else if (want.typeId() == QMetaType::Double && type == SQLITE_FLOAT)
                FUZZ_CHECK_EQUAL(sqlite3_column_double(select.handle(), column), want.toDouble(), where);
            else if (want.typeId() == QMetaType::QString && type == SQLITE_TEXT)
                FUZZ_CHECK_EQUAL(select.columnText(column), want.toString(), where);
            else
                Fuzz::fail(__FILE__, __LINE__, "column type", where);
        }
        // The last column is the stored text, which reads back as the record.
        FUZZ_CHECK_EQUAL(readStored<Record>(select.columnUtf8(count - 1).toByteArray()), record, QString());
        select.reset();
    }
}

// The same elements through the Qt JSON reader, where both readers read them; those without an id
// are left out by both.
template <typename Record>
void checkQtReader(const ListTarget<Record> &target, const QByteArray &json, const QList<Record> &records) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return;
    const QJsonArray array = document.array();
    QList<Record> qtRecords;
    for (qsizetype i = 0; i < array.size(); ++i) {
        Record qtRecord;
        const Outcome qt = run([&] { qtRecord = Record::fromJson(array.at(i).toObject()); });
        FUZZ_CHECK_EQUAL(qt.error, QByteArray(), qt.message);
        if (target.key(qtRecord) != 0)
            qtRecords.append(qtRecord);
    }
    FUZZ_CHECK_EQUAL(qtRecords.size(), records.size(), QString());
    for (qsizetype i = 0; i < records.size(); ++i)
        FUZZ_CHECK_EQUAL(qtRecords[i], records[i], QStringLiteral("record %1").arg(i));
}

template <typename Record> int fuzzList(const ListTarget<Record> &target, const uint8_t *data, size_t size) {
    // Odd sizes arrive with room for simdjson's padding after them, as the HTTP client leaves a
    // reply; even ones without, so the decoder copies them.
    QByteArray json;
    if (size % 2 == 1) {
        json.reserve(qsizetype(size + simdjson::SIMDJSON_PADDING));
        json.append(reinterpret_cast<const char *>(data), qsizetype(size));
    } else {
        json = bytes(data, size);
    }

    QList<Record> records;
    const Outcome whole = run([&] { records = target.parse(json); });

    // Pieces of one to three records, so that even short lists go to more than one thread.
    const qsizetype pieceSize = qsizetype(1 + size % 3);
    CatalogueRows rows(target.table);
    std::mutex mutex;
    std::map<qsizetype, QList<Record>> pieces;
    const Outcome piecewise = run([&] {
        target.decode(json, pieceSize, [&](qsizetype first, QList<Record> &&piece) {
            rows.add(first, piece);
            const std::lock_guard lock(mutex);
            // Elements without an id are left out, so a piece may hold fewer records, or none.
            FUZZ_CHECK(first % pieceSize == 0 && piece.size() <= pieceSize);
            FUZZ_CHECK(pieces.emplace(first, std::move(piece)).second);
        });
    });

    FUZZ_CHECK_EQUAL(piecewise.error, whole.error, whole.message + QStringLiteral(" / ") + piecewise.message);
    if (whole.failed())
        return 0;

    QList<Record> joined;
    for (auto &[first, piece] : pieces) {
        FUZZ_CHECK(first >= joined.size());
        joined.append(piece);
    }
    FUZZ_CHECK(joined == records);

    for (const Record &record : records)
        checkStored(record);
    checkRows(target, rows, pieces, records);
    checkQtReader(target, json, records);
    return 0;
}

} // namespace Fuzz
