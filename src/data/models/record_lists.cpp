#include "record_lists.h"

#include "core/errors/errors.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

using simdjson::ondemand::json_type;

namespace {

FormatError formatError(const simdjson::simdjson_error &e) {
    return FormatError(QStringLiteral("Malformed JSON list: %1").arg(QString::fromUtf8(e.what())));
}

// The reply's bytes followed by the tail simdjson may read past the end. A reply read with room
// to spare (as the HTTP client leaves it) is used where it lies; anything else is copied once.
class PaddedText {
public:
    explicit PaddedText(const QByteArray &json) {
        const std::size_t size = std::size_t(json.size());
        if (std::size_t(json.capacity()) < size + simdjson::SIMDJSON_PADDING) {
            m_copy = simdjson::padded_string(json.constData(), size);
            m_view = simdjson::padded_string_view(m_copy.data(), size, size + simdjson::SIMDJSON_PADDING);
        } else {
            m_view = simdjson::padded_string_view(json.constData(), size, std::size_t(json.capacity()));
        }
    }
    const simdjson::padded_string_view &view() const { return m_view; }

private:
    simdjson::padded_string m_copy;
    simdjson::padded_string_view m_view;
};

struct Span {
    std::size_t offset;
    std::size_t length;
};

// Finds every element of the list, settling its shape: brackets, element types, trailing text.
std::vector<Span> elementSpans(const simdjson::padded_string_view &text) {
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document = parser.iterate(text);
    if (json_type(document.type()) != json_type::array) {
        // On-Demand reads lazily; settle whether the rest is valid JSON with a full parse.
        simdjson::dom::parser validator;
        if (const auto error = validator.parse(text.data(), text.length(), false).error())
            throw simdjson::simdjson_error(error);
        // Panels answer a wrong, expired or banned account with an object ({"user_info":{"auth":0}}):
        // read as an empty list, it would wipe the cached catalogue.
        throw TypeError(QStringLiteral("Expected a JSON list, got another kind of value"));
    }
    simdjson::ondemand::array array = document.get_array();
    std::vector<Span> spans;
    spans.reserve(std::size_t(array.count_elements()));
    for (auto element : array) {
        simdjson::ondemand::value value = element.value();
        if (json_type(value.type()) != json_type::object)
            throw TypeError(QStringLiteral("List element %1 is not an object").arg(spans.size()));
        simdjson::ondemand::object object = value.get_object();
        const std::string_view raw = object.raw_json();
        spans.push_back({std::size_t(raw.data() - text.data()), raw.size()});
    }
    // Anything after the closing bracket is still in bounds.
    if (document.current_location().error() == simdjson::SUCCESS)
        throw FormatError(QStringLiteral("Malformed JSON list: trailing content"));
    return spans;
}

template <typename Record>
Record decodeElement(simdjson::ondemand::parser &parser, const char *text, std::size_t length,
                     std::size_t capacity) {
    simdjson::ondemand::document document =
        parser.iterate(simdjson::padded_string_view(text, length, capacity));
    simdjson::ondemand::object object = document.get_object();
    Record record = Record::fromJson(object);
    if (document.current_location().error() == simdjson::SUCCESS)
        throw FormatError(QStringLiteral("Malformed JSON list: text inside an element"));
    return record;
}

// The server's identifier, the key a record is stored and addressed by; 0 when the element had none.
qint64 idOf(const LiveChannelModel &record) {
    return record.streamId;
}
qint64 idOf(const VodItemModel &record) {
    return record.streamId;
}
qint64 idOf(const SeriesModel &record) {
    return record.seriesId;
}

template <typename Record>
void decodeInPieces(const QByteArray &json, qsizetype pieceSize, const RecordPieceSink<Record> &sink) {
    const PaddedText padded(json);
    const simdjson::padded_string_view &text = padded.view();
    std::vector<Span> spans;
    try {
        spans = elementSpans(text);
    } catch (const simdjson::simdjson_error &e) {
        throw formatError(e);
    }
    if (spans.empty())
        return;

    // Building records (strings, numbers, the quirks' mends) is the bulk of the work, and every
    // element can be built on its own, so every core takes pieces until none are left.
    const std::size_t size = std::max<std::size_t>(1, std::size_t(pieceSize));
    const std::size_t pieces = (spans.size() + size - 1) / size;
    // Of several bad elements, the first in the list is the one reported, whichever thread meets
    // which first: the same error for the same reply, and the one a decode in one piece reports.
    // So after a failure the pieces before it still run and only the later ones are skipped.
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> kept{0};
    std::atomic<std::size_t> firstFailed{pieces};
    std::exception_ptr failure; // of piece firstFailed
    std::mutex failureMutex;
    auto fail = [&](std::size_t p, std::exception_ptr error) {
        const std::lock_guard lock(failureMutex);
        if (p < firstFailed) {
            firstFailed = p;
            failure = std::move(error);
        }
    };
    auto work = [&] {
        simdjson::ondemand::parser parser;
        for (std::size_t p = next++; p < firstFailed; p = next++) {
            try {
                const std::size_t begin = p * size;
                const std::size_t end = std::min(spans.size(), begin + size);
                QList<Record> records;
                records.reserve(qsizetype(end - begin));
                for (std::size_t i = begin; i < end; ++i) {
                    const Span &span = spans[i];
                    Record record = decodeElement<Record>(parser, text.data() + span.offset, span.length,
                                                          text.capacity() - span.offset);
                    // Without an id a record can be neither stored (it would take key 0, and the
                    // next such record would replace it) nor played.
                    if (idOf(record) != 0)
                        records.append(std::move(record));
                }
                kept += std::size_t(records.size());
                sink(qsizetype(begin), std::move(records));
            } catch (const simdjson::simdjson_error &e) {
                fail(p, std::make_exception_ptr(formatError(e)));
            } catch (...) {
                fail(p, std::current_exception());
            }
        }
    };
    const std::size_t helpers =
        std::min<std::size_t>(pieces, std::size_t(std::max(1, QThread::idealThreadCount()))) - 1;
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    threads.clear(); // joins
    if (failure)
        std::rethrow_exception(failure);
    if (kept == 0)
        throw TypeError(QStringLiteral("No element of the list has an id"));
}

template <typename Record> QList<Record> parseList(const QByteArray &json) {
    constexpr qsizetype pieceSize = 2000;
    std::vector<QList<Record>> pieces;
    std::mutex mutex;
    qsizetype total = 0;
    decodeInPieces<Record>(json, pieceSize, [&](qsizetype first, QList<Record> &&records) {
        const std::size_t index = std::size_t(first / pieceSize);
        const std::lock_guard lock(mutex);
        if (pieces.size() <= index)
            pieces.resize(index + 1);
        total += records.size();
        pieces[index] = std::move(records);
    });
    if (pieces.size() == 1)
        return std::move(pieces.front());
    QList<Record> records;
    records.reserve(total);
    for (QList<Record> &piece : pieces)
        std::move(piece.begin(), piece.end(), std::back_inserter(records));
    return records;
}

} // namespace

QList<LiveChannelModel> parseLiveChannelList(const QByteArray &json) {
    return parseList<LiveChannelModel>(json);
}

QList<VodItemModel> parseVodItemList(const QByteArray &json) {
    return parseList<VodItemModel>(json);
}

QList<SeriesModel> parseSeriesList(const QByteArray &json) {
    return parseList<SeriesModel>(json);
}

void decodeLiveChannelList(const QByteArray &json, qsizetype pieceSize,
                           const RecordPieceSink<LiveChannelModel> &piece) {
    decodeInPieces<LiveChannelModel>(json, pieceSize, piece);
}

void decodeVodItemList(const QByteArray &json, qsizetype pieceSize,
                       const RecordPieceSink<VodItemModel> &piece) {
    decodeInPieces<VodItemModel>(json, pieceSize, piece);
}

void decodeSeriesList(const QByteArray &json, qsizetype pieceSize,
                      const RecordPieceSink<SeriesModel> &piece) {
    decodeInPieces<SeriesModel>(json, pieceSize, piece);
}

QList<CategoryModel> parseCategoryList(const QJsonArray &array) {
    QList<CategoryModel> categories;
    categories.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (!value.isObject())
            throw TypeError(QStringLiteral("Category %1 is not an object").arg(categories.size()));
        categories.append(CategoryModel::fromJson(value.toObject()));
    }
    return categories;
}
