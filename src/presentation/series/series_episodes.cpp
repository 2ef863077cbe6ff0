/*
 * Parses the "episodes" JSON into Episode lists grouped by season key. read() accepts two JSON
 * shapes and passes each element to readEpisode(). It then sorts twice: the episodes inside each
 * season by number, and the season keys by integer value. The hash of seasons has no order of its
 * own, so seasonKeys carries it.
 */
#include "presentation/series/series_episodes.h"

#include "core/constants/app_strings.h"
#include "core/errors/errors.h"
#include "data/models/json_fields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace {

// A key that is not an integer counts as 0, so "Extras" sorts beside "0" and ahead of "1". The
// value is used for sorting alone; the key text stays as it came.
qint64 keyValue(const QString &key) {
    bool ok = false;
    const qint64 value = key.toLongLong(&ok);
    return ok ? value : 0;
}

// The sort is stable, so episodes with equal numbers, including those that fell back to 0, keep
// the order of the reply.
void sortEpisodes(QList<Episode> &episodes) {
    std::stable_sort(episodes.begin(), episodes.end(),
                     [](const Episode &a, const Episode &b) { return a.episodeNum < b.episodeNum; });
}

} // namespace

Episode SeriesSeasons::readEpisode(const QJsonValue &element, const StreamUrl &streamUrl) {
    if (!element.isObject())
        throw TypeError(QStringLiteral("an episode is not an object"));
    const QJsonObject object = element.toObject();
    Episode e;
    e.id = JsonFields::text(object.value(u"id")).value_or(QString());
    const QString number = JsonFields::text(object.value(u"episode_num")).value_or(QStringLiteral("0"));
    bool ok = false;
    const int parsed = number.trimmed().toInt(&ok);
    // " 7 " gives 7; "7a" or a number too large for int gives 0. It must be settled before the
    // title, whose fallback text contains it.
    e.episodeNum = ok ? parsed : 0;
    e.title = JsonFields::text(object.value(u"title"))
                  .value_or(AppStrings::translate(QStringLiteral("Episode %1")).arg(e.episodeNum));
    e.extension = JsonFields::text(object.value(u"container_extension")).value_or(QStringLiteral("mp4"));
    if (const QJsonValue info = object.value(u"info"); info.isObject()) {
        e.duration = JsonFields::text(info.toObject().value(u"duration"));
        e.plot = JsonFields::text(info.toObject().value(u"plot"));
    }
    bool idOk = false;
    const qint64 id = e.id.toLongLong(&idOk);
    // An id that is not an integer keeps its text in e.id but reaches streamUrl as 0. Without a
    // streamUrl function the address stays empty.
    e.url = streamUrl ? streamUrl(idOk ? id : 0, e.extension) : QString();
    return e;
}

SeriesSeasons SeriesSeasons::read(const QJsonValue &episodes, const StreamUrl &streamUrl) {
    SeriesSeasons result;
    QStringList order;
    const auto add = [&](const QString &key, Episode episode) {
        // This test has to come before operator[], which creates the season; that way each key
        // enters the order once.
        if (!result.seasons.contains(key))
            order << key;
        result.seasons[key] << std::move(episode);
    };
    if (episodes.isObject()) {
        const QJsonObject object = episodes.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isArray())
                continue;
            // Inserted before its elements are read, so an empty list still yields a season here.
            // In the list-of-lists shape an empty list yields none.
            result.seasons.insert(it.key(), {});
            order << it.key();
            for (const QJsonValue &element : it.value().toArray())
                result.seasons[it.key()] << readEpisode(element, streamUrl);
        }
    } else if (episodes.isArray()) {
        // Seasons numbered 0, 1, … come as a list of lists.
        const QJsonArray lists = episodes.toArray();
        for (qsizetype index = 0; index < lists.size(); ++index) {
            if (!lists[index].isArray())
                continue;
            for (const QJsonValue &element : lists[index].toArray()) {
                Episode episode = readEpisode(element, streamUrl);
                // In the list at index 2, an episode with season "5" goes to "5" and one without a
                // season goes to "2". Several lists can therefore feed one season, which is why
                // sorting waits until all are read.
                const QString key =
                    JsonFields::text(element.toObject().value(u"season")).value_or(QString::number(index));
                add(key, std::move(episode));
            }
        }
    }
    for (QList<Episode> &season : result.seasons)
        sortEpisodes(season);
    result.seasonKeys = order;
    // Compared as numbers, "2" comes before "10"; compared as text it would come after.
    std::stable_sort(result.seasonKeys.begin(), result.seasonKeys.end(),
                     [](const QString &a, const QString &b) { return keyValue(a) < keyValue(b); });
    return result;
}
