/*
 * Builds the maps that lead to a player, movie or series screen. The argument's keys have to match
 * those AppRouter::readArguments() looks up, since a misspelt one is silently replaced by a
 * default there.
 */
#include "presentation/navigation/route_targets.h"

namespace RouteTargets {

QVariantMap player(const QString &url, const QString &title, const QString &backRoute, bool live) {
    QVariantMap argument{{"url", url}, {"title", title}, {"backRoute", backRoute}};
    // Left out for a recording or film, because the router reads a missing "live" as false.
    if (live)
        argument.insert(QStringLiteral("live"), true);
    return {{"path", QStringLiteral("/player")}, {"name", title}, {"argument", argument}};
}

QVariantMap movieDetail(const VodItemModel &movie) {
    // The converted record is a QVariantMap, so this reaches the other overload.
    return movieDetail(movie.toJson().toVariantMap());
}

QVariantMap movieDetail(const QVariantMap &movieRecord) {
    return {{"path", QStringLiteral("/movie_detail")},
            {"name", movieRecord.value(QStringLiteral("name")).toString()},
            {"argument", movieRecord}};
}

QVariantMap seriesDetail(const QString &id, const QString &name, const QString &cover) {
    return {{"path", QStringLiteral("/series_detail")},
            {"name", name},
            {"argument", QVariantMap{{"id", id}, {"name", name}, {"cover", cover}}}};
}

} // namespace RouteTargets
