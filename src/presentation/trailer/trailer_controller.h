#pragma once

#include "data/remote/youtube_resolver.h"
#include "player/media_player_engine.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

// The trailer screen of route "/trailer": turns its argument (a watch-page address or a bare video
// key) into a video id, resolves the video's stream and plays it on an engine of its own. Moves
// once from loading to playing or to the error text; closing (or destroying) it ends a resolve in
// progress and stops and disposes the engine.
class TrailerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap routeArgs READ routeArgs WRITE setRouteArgs NOTIFY changed)
    Q_PROPERTY(MediaPlayerEngine *engine READ engine CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed) // empty: none
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY positionChanged)

public:
    struct Services {
        YoutubeResolver::Settings resolver = YoutubeResolver::defaultSettings();
        MediaPlayerEngine::Options engine;
    };

    explicit TrailerController(QObject *parent = nullptr);
    TrailerController(Services services, QObject *parent = nullptr);
    ~TrailerController() override;

    // The 11-character id of a video-site address, else the trimmed text (a bare key passes).
    static QString extractVideoId(const QString &url);
    // The address a detail screen opens for its trailer text: a text that does not begin with
    // "http" is a bare video key on that watch page.
    static QString watchAddress(const QString &trailer, const QString &watchPage);

    QVariantMap routeArgs() const { return m_routeArgs; }
    void setRouteArgs(const QVariantMap &args);
    MediaPlayerEngine *engine() const { return m_engine; }
    bool isLoading() const { return m_isLoading; }
    QString errorText() const { return m_errorText; }
    bool isPlaying() const { return m_isPlaying; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    bool isResolving() const { return m_resolver.isRunning(); }

    Q_INVOKABLE void open();  // once, after routeArgs
    Q_INVOKABLE void close(); // once; the destructor closes when the screen did not
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void seekBy(double seconds);
    Q_INVOKABLE void seekTo(double fraction);

signals:
    void changed();
    void positionChanged();

private:
    QCoro::Task<> play(QString videoId);
    void fail(const QString &error);

    YoutubeResolver m_resolver;
    MediaPlayerEngine *m_engine;
    QVariantMap m_routeArgs;
    bool m_isLoading = true;
    QString m_errorText;
    bool m_isPlaying = false;
    double m_position = 0;
    double m_duration = 0;
    bool m_opened = false;
    bool m_closed = false;
};
