// Finds demo-provider movie addresses for player tests: the provider serves a movie only under its
// own container extension, so the same id with the other extension is an address that fails.
#pragma once

#include "demo_provider.h"

#include <QJsonArray>
#include <QJsonObject>

struct DemoMovies {
    QString mp4;   // a playable MP4 movie
    QString mkv;   // a playable MKV movie
    QString wrong; // an existing movie asked for under the other extension: 404

    static DemoMovies find(DemoProvider &provider) {
        DemoMovies out;
        const QJsonArray movies = provider.fetchArray(QStringLiteral("get_vod_streams"));
        const QString base = provider.url() + QStringLiteral("/movie/demo/demo/");
        for (const QJsonValue &value : movies) {
            const QJsonObject movie = value.toObject();
            const QString id = QString::number(movie.value(QStringLiteral("stream_id")).toInteger());
            const QString ext = movie.value(QStringLiteral("container_extension")).toString();
            if (ext == QLatin1String("mp4") && out.mp4.isEmpty()) {
                out.mp4 = base + id + QStringLiteral(".mp4");
                out.wrong = base + id + QStringLiteral(".mkv");
            } else if (ext == QLatin1String("mkv") && out.mkv.isEmpty()) {
                out.mkv = base + id + QStringLiteral(".mkv");
            }
        }
        return out;
    }

    bool isComplete() const { return !mp4.isEmpty() && !mkv.isEmpty() && !wrong.isEmpty(); }
};
