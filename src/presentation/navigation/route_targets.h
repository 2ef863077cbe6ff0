#pragma once

#include "data/models/vod_item_model.h"

#include <QString>
#include <QVariantMap>

// Where a row of a list leads, as the screens hand it to the router after the parental gate:
// {"path": route, "name": what the gate checks, "argument": the route's argument}.
namespace RouteTargets {

QVariantMap player(const QString &url, const QString &title, const QString &backRoute, bool live = false);
QVariantMap movieDetail(const VodItemModel &movie);
QVariantMap movieDetail(const QVariantMap &movieRecord);
// `cover` "" when the series has none.
QVariantMap seriesDetail(const QString &id, const QString &name, const QString &cover);

} // namespace RouteTargets
