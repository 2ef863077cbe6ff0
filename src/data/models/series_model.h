#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <simdjson.h>

class JsonTextWriter;

// A series of the provider's catalogue.
// fromJson throws TypeError for a wrongly typed integer field (FormatError for malformed text on
// the simdjson path); toJson/toJsonText write every member, absent ones as null.
struct SeriesModel {
    qint64 num = 0;
    QString name;
    qint64 seriesId = 0;
    std::optional<QString> cover;
    std::optional<QString> plot;
    std::optional<QString> cast;
    std::optional<QString> director;
    std::optional<QString> genre;
    std::optional<QString> releaseDate;
    std::optional<QString> lastModified;
    std::optional<double> rating;
    std::optional<QString> rating5based;
    std::optional<QStringList> backdropPath;
    std::optional<QString> youtubeTrailer;
    std::optional<QString> episodeRunTime;
    QString categoryId;

    static SeriesModel fromJson(const QJsonObject &json);
    static SeriesModel fromJson(simdjson::ondemand::object &json);
    QJsonObject toJson() const;
    // Compact JSON with the members in their documented order; what the catalogue cache stores.
    QByteArray toJsonText() const;
    void writeJson(JsonTextWriter &writer) const;

    bool operator==(const SeriesModel &) const = default;
};
