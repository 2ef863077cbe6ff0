#pragma once

#include "category_model.h"
#include "live_channel_model.h"
#include "series_model.h"
#include "vod_item_model.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <functional>

// Decoders for the server's full catalogue lists. They hold no Qt object and no shared state,
// so the service client runs them on a background thread.
//
// Text that is not valid JSON: FormatError. Valid JSON that is not an array: TypeError. An element
// that is not an object, or a record that fails: TypeError for the whole list. An element without
// an id (stream_id or series_id absent, null or 0) is left out; a non-empty list in which no
// element has one is TypeError. Records come in the order of the reply.
QList<LiveChannelModel> parseLiveChannelList(const QByteArray &json);
QList<VodItemModel> parseVodItemList(const QByteArray &json);
QList<SeriesModel> parseSeriesList(const QByteArray &json);

// The same decoding, handed over in pieces as they are built, for callers that store records
// rather than keep them. The whole reply is checked before the first piece: the errors above
// all come before any call of `piece`, except a record that fails, which comes before the
// function returns; so a caller that waits for the return before using what it was given never
// acts on a list that turns out to be bad.
//
// Records are built on several threads at once (the calling one included), in pieces of
// `pieceSize` consecutive elements; `piece(firstIndex, records)` is called on any of those
// threads, in no particular order, and must be thread-safe. firstIndex is the position in the
// reply of the piece's first record.
template <typename Record>
using RecordPieceSink = std::function<void(qsizetype firstIndex, QList<Record> &&records)>;
void decodeLiveChannelList(const QByteArray &json, qsizetype pieceSize,
                           const RecordPieceSink<LiveChannelModel> &piece);
void decodeVodItemList(const QByteArray &json, qsizetype pieceSize,
                       const RecordPieceSink<VodItemModel> &piece);
void decodeSeriesList(const QByteArray &json, qsizetype pieceSize, const RecordPieceSink<SeriesModel> &piece);

QList<CategoryModel> parseCategoryList(const QJsonArray &array);
