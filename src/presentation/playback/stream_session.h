#pragma once

#include "player/media_player_engine.h"
#include "presentation/playback/address_fallback.h"
#include "presentation/playback/connection_watch.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// One stream in one picture: its addresses tried in order until one plays, the connection watched
// (a stall or a loss reopens it, then gives up), its error, its end. Every player owns one (the
// player screen, the live screen's picture, each picture of several) and adds only its own rules
// around it.
//
// Facts come in from the engine (apply…), work goes out as …Requested signals; attachEngine() wires
// both to a real engine, so the rules run, and are tested, without media. After close() nothing
// from the engine reaches the session any more and the engine is let go.
class StreamSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a player")
    Q_PROPERTY(MediaPlayerEngine *engine READ engine NOTIFY changed)
    Q_PROPERTY(ConnectionWatch *connection READ connection CONSTANT)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(QString formatLabel READ formatLabel NOTIFY changed)
    Q_PROPERTY(QStringList urls READ urls NOTIFY changed)
    Q_PROPERTY(int currentUrlIndex READ currentUrlIndex NOTIFY changed)
    Q_PROPERTY(QString formatsTried READ formatsTried NOTIFY changed)

public:
    explicit StreamSession(QObject *parent = nullptr);
    ~StreamSession() override;

    // Wires the engine's events in and the session's requests out; one engine at most.
    void attachEngine(MediaPlayerEngine *engine);
    MediaPlayerEngine *engine() const { return m_engine; }
    // An engine event only the owning player takes in; cancelled with the session's at close().
    void take(const QMetaObject::Connection &connection) { m_in << connection; }
    ConnectionWatch *connection() const { return m_connection; }

    // A live stream has no end: one that ends has lost its server, and is reconnected.
    void setLive(bool live) { m_live = live; }
    bool isLive() const { return m_live; }

    bool isBuffering() const { return m_isBuffering; }
    bool hasError() const { return m_hasError; }
    bool isPlaying() const { return m_isPlaying; }
    // A stream was opened and not stopped since.
    bool isOpen() const { return m_isOpen; }
    bool isClosed() const { return m_closed; }
    QString formatLabel() const { return m_formatLabel; }
    QStringList urls() const { return m_fallback.candidates(); }
    int currentUrlIndex() const { return m_fallback.index(); }
    QString formatsTried() const { return m_fallback.formatsTried(); }
    QString currentUrl() const { return m_fallback.current(); }

    // Plays from the first of these addresses; none is an error at once.
    void open(const QStringList &addresses);
    // The same addresses again from the first (a retry after the error).
    void retry();
    // The current address opened again (after it ended).
    void reopen();
    void stop();
    // Timers stop, the engine stops and is let go, later events are ignored.
    void close();

    // Work for the engine, through the session so that a closed one sends none.
    void play();
    void pause();
    void playOrPause();
    void seek(double seconds);
    void setVolume(int volume);

    // Engine events. Ignored after close().
    void applyPlaying(bool playing);
    void applyBuffering(bool buffering);
    void applyPosition(double seconds);
    void applyVolume(int volume);
    // The current address failed: the next one is tried, or the error shown after the last. While
    // a stream that played is reconnecting, failures are the reconnection's.
    void applyError(const QString &message, bool networkFailure = false);
    void applyEnded();

signals:
    void changed();
    // An address is about to open (the first, the next after a failure, or the same again).
    void opening(bool reconnection);
    void playingChanged(bool playing);
    void positionChanged(double seconds);
    void volumeChanged(int volume);
    // Played to its end (never for a live stream that is reconnecting).
    void ended();
    // Work for the engine.
    void openRequested(const QString &url);
    void stopRequested();
    void seekRequested(double seconds);
    void playRequested();
    void pauseRequested();
    void playOrPauseRequested();
    void volumeRequested(int volume);

private:
    void openCurrent();
    void fail();

    QPointer<MediaPlayerEngine> m_engine;
    QList<QMetaObject::Connection> m_in;
    ConnectionWatch *m_connection;
    AddressFallback m_fallback;
    bool m_live = false;
    bool m_closed = false;
    bool m_isBuffering = false;
    bool m_hasError = false;
    bool m_isPlaying = false;
    bool m_isOpen = false;
    QString m_formatLabel;
};
