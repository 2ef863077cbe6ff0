#pragma once

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One episode of a series as the detail screen lists it.
struct Episode {
    QString id;
    QString title;      // "Episode N" when the server gives none
    int episodeNum = 0; // 0 when missing or not a number
    std::optional<QString> duration;
    std::optional<QString> plot;
    QString extension; // "mp4" when the server names none
    QString url;

    bool operator==(const Episode &) const = default;
};

// The seasons of a series-information reply, keyed as the server keys them and listed in the
// order of their keys' integer values.
struct SeriesSeasons {
    QHash<QString, QList<Episode>> seasons;
    QStringList seasonKeys;

    // The stream address of an episode id and container extension.
    using StreamUrl = std::function<QString(qint64 episodeId, const QString &extension)>;

    // `episodes` is the reply's "episodes" member: an object from season key to a list of
    // episodes, or (when the seasons are numbered 0, 1, …) a list of such lists, whose season is
    // each episode's "season" member, else the list's index. Anything else gives no seasons; a
    // member that is not a list is left out. Throws TypeError for an episode that is not an object.
    static SeriesSeasons read(const QJsonValue &episodes, const StreamUrl &streamUrl);
    static Episode readEpisode(const QJsonValue &element, const StreamUrl &streamUrl);
};
