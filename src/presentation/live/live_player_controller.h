#pragma once

#include "player/media_player_engine.h"
#include "presentation/playback/playback_overlay.h"
#include "presentation/playback/stream_session.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The embedded player of the live screen: its StreamSession tries a channel's addresses one after
// the other until one plays and keeps it playing; this adds the player area's own state (controls
// that fade while playing, full screen of the area, lock, vertical-drag volume and brightness, fit
// modes, keys). Made by the screen and gone with it; after close() nothing from the engine reaches
// the state any more.
class LivePlayerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StreamSession *session READ session CONSTANT)
    Q_PROPERTY(PlaybackOverlay *overlay READ overlay CONSTANT)
    Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY changed)

public:
    static constexpr int kHideDelayMs = 3000;

    explicit LivePlayerController(QObject *parent = nullptr);
    // An engine of its own made with these options (tests: a headless one); none for std::nullopt,
    // for tests that attach their own or none.
    LivePlayerController(std::optional<MediaPlayerEngine::Options> options, QObject *parent = nullptr);
    ~LivePlayerController() override;

    void attachEngine(MediaPlayerEngine *engine) { m_session->attachEngine(engine); }
    MediaPlayerEngine *engine() const { return m_session->engine(); }
    StreamSession *session() const { return m_session; }
    // The controls' visibility, lock, drags, dimming, fit mode and volume.
    PlaybackOverlay *overlay() const { return m_overlay; }
    bool isFullscreen() const { return m_isFullscreen; }

    // From the first address; an empty list is an error at once.
    // quiet: the controls stay as they are while the addresses are tried (a zap in full screen
    // with the controls hidden, so the next Up / Down zaps again); otherwise they show.
    Q_INVOKABLE void playWithFallback(const QStringList &addresses, bool quiet = false);
    Q_INVOKABLE void enterFullscreen();
    Q_INVOKABLE void exitFullscreen();
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void togglePlayPause();
    // The reload button: back to the start of the stream, then the addresses again from the first.
    Q_INVOKABLE void reload(const QStringList &addresses);
    // A key for the player (the screen passes them while the picture has the keyboard or fills it);
    // answers whether it was one of the player's.
    Q_INVOKABLE bool handleKey(int key);
    Q_INVOKABLE void stopEngine() { m_session->stop(); }
    Q_INVOKABLE void pauseEngine() { m_session->pause(); }
    // The screen closes: timers stop, the engine stops and is disposed, later events are ignored.
    Q_INVOKABLE void close();

signals:
    void changed();
    // Play was asked for with no stream open (none yet in this player, or it was stopped): the
    // screen starts its channel again.
    void startRequested();

private:
    StreamSession *m_session;
    PlaybackOverlay *m_overlay;
    bool m_isFullscreen = false;
    bool m_quietOpen = false; // this channel's addresses are tried without showing the controls
};
