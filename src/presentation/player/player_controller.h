#pragma once

#include "player/media_player_engine.h"
#include "presentation/navigation/app_router.h"
#include "presentation/playback/playback_overlay.h"
#include "presentation/playback/stream_session.h"
#include "presentation/player/player_rules.h"
#include "presentation/player/track_choice.h"
#include "presentation/player/watch_position.h"

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class AppSettings;
class WatchPositionStore;

// The player screen's state and rules, created by PlayerScreen.qml and destroyed with it. The
// stream itself (addresses, connection, error, end) is its StreamSession's; the tracks panel its
// TrackChoice's; where the title was left its WatchPosition's. What stays here: the route's
// arguments, the timeline and seeking, speeds, episodes, the controls and the keys. Facts come in
// from the engine (apply…), work goes out as …Requested signals that attachEngine() wires to the
// engine, so every rule runs, and is tested, without a window or media.
//
// Lifecycle: set the route arguments, open(), then close() exactly once (the destructor closes when
// the screen did not). Engine events after close() are ignored.
class PlayerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap routeArgs READ routeArgs WRITE setRouteArgs NOTIFY changed)
    Q_PROPERTY(StreamSession *session READ session CONSTANT)
    Q_PROPERTY(PlaybackOverlay *overlay READ overlay CONSTANT)
    Q_PROPERTY(TrackChoice *tracks READ tracks CONSTANT)
    Q_PROPERTY(QString url READ url NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString backRoute READ backRoute NOTIFY changed)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY changed)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY changed)
    // A live channel: no timeline, no seeking, no speeds.
    Q_PROPERTY(bool isLive READ isLive NOTIFY changed)
    // Seconds until the next episode plays (the last kNextAnnounceSeconds of one that has a next
    // one, with the setting on); -1 when none is announced.
    Q_PROPERTY(int nextCountdown READ nextCountdown NOTIFY changed)
    Q_PROPERTY(double position READ position NOTIFY changed)
    Q_PROPERTY(double duration READ duration NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(double speed READ speed NOTIFY changed)
    Q_PROPERTY(QString speedText READ speedText NOTIFY changed)
    Q_PROPERTY(bool speedBoost READ speedBoost NOTIFY changed)
    Q_PROPERTY(bool isSeeking READ isSeeking NOTIFY changed)
    Q_PROPERTY(double seekValue READ seekValue NOTIFY changed)
    Q_PROPERTY(bool showForwardRipple READ showForwardRipple NOTIFY changed)
    Q_PROPERTY(bool showBackwardRipple READ showBackwardRipple NOTIFY changed)
    Q_PROPERTY(QVariantList speeds READ speeds CONSTANT)

public:
    static constexpr int kHideControlsMs = 4000;
    static constexpr int kNextAnnounceSeconds = 10;
    static constexpr int kSubtitlesOverControls = 78; // percent from the top: above the bottom block
    static constexpr int kRippleMs = 800;
    static constexpr int kSpaceHoldMs = 300;
    static constexpr double kSeekStepSeconds = 10;
    static constexpr double kBoostRate = 2.0;

    struct Services {
        WatchPositionStore *positions = nullptr; // none: nothing is restored or saved
        AppRouter *router = nullptr;             // none: back and next do not navigate
        AppSettings *settings = nullptr;         // none: no subtitle choice is remembered
    };

    // For QML: the services the root installed (see ControllerServices), and an engine of its own
    // titled "Velomar TV" (shown by the screen's VideoItem).
    explicit PlayerController(QObject *parent = nullptr);
    // For tests: no engine unless one is attached.
    PlayerController(const Services &services, QObject *parent = nullptr);
    ~PlayerController() override;

    // Wires the engine's events in and this controller's requests out. Call before open().
    void attachEngine(MediaPlayerEngine *engine);
    MediaPlayerEngine *engine() const { return m_session->engine(); }
    StreamSession *session() const { return m_session; }
    // The controls' visibility, lock, drags, dimming, fit mode and volume.
    PlaybackOverlay *overlay() const { return m_overlay; }
    TrackChoice *tracks() const { return m_tracks; }

    Q_INVOKABLE static QString speedLabel(double rate) { return PlayerRules::speedLabel(rate); }
    static QVariantList speeds() { return PlayerRules::speedList(); }

    QVariantMap routeArgs() const { return m_routeArgs; }
    // Before open(): the arguments to open with. After: a different "url" changes the address.
    void setRouteArgs(const QVariantMap &args);

    QString url() const { return m_url; }
    QString title() const { return m_title; }
    QString backRoute() const { return m_backRoute; }
    bool hasNext() const { return m_onNext.isCallable(); }
    bool hasPrevious() const { return m_onPrevious.isCallable(); }
    bool isPlaying() const { return m_session->isPlaying(); }
    bool isLive() const { return m_live; }
    int nextCountdown() const { return m_nextCountdown; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    QString positionText() const { return PlayerRules::fmt(m_position); }
    QString durationText() const { return PlayerRules::fmt(m_duration); }
    double progress() const;
    double speed() const { return m_speed; }
    QString speedText() const { return speedLabel(m_speed); }
    bool speedBoost() const { return m_speedBoost; }
    bool isSeeking() const { return m_isSeeking; }
    double seekValue() const { return m_seekValue; }
    bool showForwardRipple() const { return m_showForwardRipple; }
    bool showBackwardRipple() const { return m_showBackwardRipple; }
    bool isOpen() const { return m_shown; }
    bool isSaveTimerActive() const { return m_watch->isSaving(); }

    // The screen's operations.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void saveCurrentPosition();
    Q_INVOKABLE void seekBackward();
    Q_INVOKABLE void seekForward();
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void setSpeed(double rate);
    Q_INVOKABLE void startSpeedBoost();
    Q_INVOKABLE void endSpeedBoost();
    Q_INVOKABLE void progressDragStart(double value);
    Q_INVOKABLE void progressDragChange(double value);
    Q_INVOKABLE void progressDragEnd();
    Q_INVOKABLE void toggleFullScreen();
    // "Cancel" on the next episode's announcement: this episode ends as any other.
    Q_INVOKABLE void cancelNextEpisode();
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    // The back button and the error overlay's "Go Back".
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void retry();
    // The system back action; always consumed (a locked screen ignores it).
    Q_INVOKABLE void systemBack();
    // Keys as they arrive; true when the key was used (or swallowed by the lock). Beyond the
    // arrows, Space, F, M and Escape: L lock, A fit, T the tracks panel (arrows and Enter inside
    // it), N / Page Down the next episode, P / Page Up the previous one, [ and ] the speed.
    Q_INVOKABLE bool handleKeyPress(int key, bool autoRepeat = false);
    // Closes what lies over the picture (the tracks panel); false when nothing was open. Escape
    // asks this first, before leaving full screen or the screen.
    Q_INVOKABLE bool closeInner();
    Q_INVOKABLE bool handleKeyRelease(int key, bool autoRepeat = false);

    // Engine events beyond the session's. Ignored unless the screen is shown.
    void applyDuration(double seconds);
    bool hasEnded() const { return m_ended; }

signals:
    void changed();
    // Work for the engine beyond the session's.
    void rateRequested(double rate);
    // Where subtitles sit, in percent of the picture's height from its top (100: the bottom edge):
    // above the controls while they show.
    void subtitlePositionRequested(int percent);
    // Work for the screen.
    void pulseRequested();
    void fullScreenToggleRequested();

private:
    void applyPosition(double seconds);
    // Played to the end: the saved position goes (a stream of unknown length never reaches the
    // watched share), and play or a seek opens the address again.
    void applyEnded();
    // One step along the speeds, from normal when the rate is not one of them.
    void stepSpeed(int direction);
    static RouteArguments parse(const QVariantMap &args);
    void readArguments(const QVariantMap &args);
    void changeAddress();
    // Opens the ended address again, from the start or, with a seek, from there.
    void restartAt(double seconds);
    void callAction(const QJSValue &action);
    bool autoplaysNext() const;
    void updateNextCountdown();
    void flash(bool forward);

    Services m_services;
    StreamSession *m_session;
    PlaybackOverlay *m_overlay;
    TrackChoice *m_tracks;
    WatchPosition *m_watch;

    QVariantMap m_routeArgs;
    QString m_url;
    QString m_title;
    QString m_backRoute = QStringLiteral("/home");
    QJSValue m_onNext;
    QJSValue m_onPrevious;
    int m_subtitlePosition = 100;
    int m_nextCountdown = -1;
    bool m_nextCancelled = false;
    int m_knownDuration = 0; // the caller's, shown while the stream reports none
    bool m_live = false;

    bool m_ended = false;
    double m_position = 0;
    double m_duration = 0;
    double m_speed = 1.0;
    bool m_speedBoost = false;
    double m_speedBeforeBoost = 1.0;
    bool m_isSeeking = false;
    double m_seekValue = 0;
    bool m_showForwardRipple = false;
    bool m_showBackwardRipple = false;
    bool m_spaceDown = false;
    bool m_spaceHoldActive = false;

    bool m_opened = false;
    bool m_shown = false;
    bool m_closed = false;

    QTimer m_forwardRippleTimer;
    QTimer m_backwardRippleTimer;
    QTimer m_spaceTimer;
};
