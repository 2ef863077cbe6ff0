#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// One title the user opened: a movie (with its stream address) or a series.
struct WatchHistoryItem {
    QString id; // the movie's stream id or the series id, in decimal
    QString title;
    std::optional<QString> posterUrl;
    // Absent for series. Kept without the user and password (WatchHistoryStore strips them).
    std::optional<QString> streamUrl;
    QString type = QStringLiteral("movie"); // "movie" or "series"
    qint64 timestamp = 0;                   // ms since the Unix epoch when it was added

    // "id" may be any JSON value (taken as text); the other members, when present and not null,
    // must have their own JSON type, else TypeError.
    static WatchHistoryItem fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // The same object as text, with the members in the order "id", "title", "posterUrl",
    // "streamUrl", "type", "timestamp"; absent values as null.
    QByteArray toJsonText() const;

    bool operator==(const WatchHistoryItem &) const = default;
};
