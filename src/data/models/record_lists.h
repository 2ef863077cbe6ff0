#pragma once

#include "category_model.h"
#include "live_channel_model.h"
#include "series_model.h"
#include "vod_item_model.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>

// Decoders for the server's full catalogue lists. They hold no Qt object and no shared state,
// so the service client runs them on a background thread.
//
// Text that is not valid JSON: FormatError. Valid JSON that is not an array: an empty list.
// An element that is not an object, or a record that fails: TypeError for the whole list.
// Records come in the order of the reply.
QList<LiveChannelModel> parseLiveChannelList(const QByteArray &json);
QList<VodItemModel> parseVodItemList(const QByteArray &json);
QList<SeriesModel> parseSeriesList(const QByteArray &json);

QList<CategoryModel> parseCategoryList(const QJsonArray &array);
