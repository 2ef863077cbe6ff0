#pragma once

#include "player/media_player_engine.h"
#include "presentation/shared/address_fallback.h"
#include "presentation/shared/connection_watch.h"
#include "presentation/shared/engine_link.h"
#include "presentation/shared/playback_overlay.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The embedded player of the live screen: tries a channel's addresses one after the other until one
// plays, and keeps the player area's state (controls that fade while playing, full screen of the
// area, lock, vertical-drag volume and brightness, fit modes, keys). Made by the screen and gone
// with it; after close() nothing from the engine reaches the state any more. As in PlayerController,
// facts come in from the engine (apply…) and work goes out as …Requested signals that
// attachEngine() wires to the engine, so every rule runs, and is tested, without media.
class LivePlayerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MediaPlayerEngine *engine READ engine CONSTANT)
    Q_PROPERTY(PlaybackOverlay *overlay READ overlay CONSTANT)
    Q_PROPERTY(ConnectionWatch *connection READ connection CONSTANT)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(QString formatLabel READ formatLabel NOTIFY changed)
    Q_PROPERTY(QStringList urls READ urls NOTIFY changed)
    Q_PROPERTY(int currentUrlIndex READ currentUrlIndex NOTIFY changed)
    Q_PROPERTY(QString formatsTried READ formatsTried NOTIFY changed)

public:
    static constexpr int kHideDelayMs = 3000;

    explicit LivePlayerController(QObject *parent = nullptr);
    // An engine of its own made with these options (tests: a headless one); none for std::nullopt,
    // for tests that attach their own or none.
    LivePlayerController(std::optional<MediaPlayerEngine::Options> options, QObject *parent = nullptr);
    ~LivePlayerController() override;

    // Wires the engine's events in and this controller's requests out; one engine at most.
    void attachEngine(MediaPlayerEngine *engine);
    MediaPlayerEngine *engine() const { return m_link.engine(); }
    // The controls' visibility, lock, drags, dimming, fit mode and volume.
    PlaybackOverlay *overlay() const { return m_overlay; }
    // A stream that stalls or is lost while playing: reconnecting, then the error.
    ConnectionWatch *connection() const { return m_connection; }
    bool isBuffering() const { return m_isBuffering; }
    bool hasError() const { return m_hasError; }
    bool isFullscreen() const { return m_isFullscreen; }
    bool isPlaying() const { return m_isPlaying; }
    QString formatLabel() const { return m_formatLabel; }
    QStringList urls() const { return m_fallback.candidates(); }
    int currentUrlIndex() const { return m_fallback.index(); }
    QString formatsTried() const { return m_fallback.formatsTried(); }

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
    Q_INVOKABLE void stopEngine();
    Q_INVOKABLE void pauseEngine();
    // The screen closes: timers stop, the engine stops and is disposed, later events are ignored.
    Q_INVOKABLE void close();

    // Engine events. Ignored after close().
    void applyPlaying(bool playing);
    void applyBuffering(bool buffering);
    void applyVolume(int volume);
    // The current address failed: the next one is tried, or the error shown after the last.
    void applyError(const QString &message, bool networkFailure = false);

signals:
    void changed();
    // Work for the engine.
    void openRequested(const QString &url);
    void playRequested();
    void pauseRequested();
    void seekRequested(double seconds);
    void stopRequested();
    void volumeRequested(int volume);
    // Play was asked for with no stream open (none yet in this player, or it was stopped): the
    // screen starts its channel again.
    void startRequested();

private:
    void tryCurrentUrl();
    void notify() { emit changed(); }

    EngineLink m_link;
    PlaybackOverlay *m_overlay;
    ConnectionWatch *m_connection;
    bool m_shown = true;
    bool m_isBuffering = false;
    bool m_hasError = false;
    bool m_isFullscreen = false;
    bool m_quietOpen = false; // this channel's addresses are tried without showing the controls
    bool m_isPlaying = false;
    bool m_isOpen = false; // a stream was opened and not stopped since
    QString m_formatLabel;
    AddressFallback m_fallback;
};
