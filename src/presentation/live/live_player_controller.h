#pragma once

#include "player/media_player_engine.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The embedded player of the live screen: tries a channel's addresses one after the other until one
// plays, and keeps the player area's state (controls that fade while playing, full screen of the
// area, lock, vertical-drag volume and brightness, fit modes, keys). Made by the screen and gone
// with it; after close() nothing from the engine reaches the state any more.
class LivePlayerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MediaPlayerEngine *engine READ engine CONSTANT)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(bool isLocked READ isLocked NOTIFY changed)
    Q_PROPERTY(QString formatLabel READ formatLabel NOTIFY changed)
    Q_PROPERTY(QStringList urls READ urls NOTIFY changed)
    Q_PROPERTY(int currentUrlIndex READ currentUrlIndex NOTIFY changed)
    Q_PROPERTY(bool showControls READ showControls NOTIFY changed)
    Q_PROPERTY(double volume READ volume NOTIFY changed)
    Q_PROPERTY(double brightness READ brightness NOTIFY changed)
    Q_PROPERTY(int fitIndex READ fitIndex NOTIFY changed)
    Q_PROPERTY(MediaPlayerEngine::FitMode fitMode READ fitMode NOTIFY changed)
    Q_PROPERTY(bool isDraggingVolume READ isDraggingVolume NOTIFY changed)
    Q_PROPERTY(bool isDraggingBrightness READ isDraggingBrightness NOTIFY changed)
    Q_PROPERTY(QString overlayLabel READ overlayLabel NOTIFY changed)
    Q_PROPERTY(bool hasOverlayLabel READ hasOverlayLabel NOTIFY changed)
    Q_PROPERTY(QString formatsTried READ formatsTried NOTIFY changed)
    Q_PROPERTY(int hideDelayMs READ hideDelayMs WRITE setHideDelayMs NOTIFY timingChanged)
    Q_PROPERTY(int fitLabelDelayMs READ fitLabelDelayMs WRITE setFitLabelDelayMs NOTIFY timingChanged)

public:
    static constexpr int kHideDelayMs = 3000;
    static constexpr int kFitLabelDelayMs = 2000;

    explicit LivePlayerController(QObject *parent = nullptr);
    // Tests drive a headless engine.
    LivePlayerController(const MediaPlayerEngine::Options &options, QObject *parent = nullptr);
    ~LivePlayerController() override;

    MediaPlayerEngine *engine() const { return m_engine; }
    bool isBuffering() const { return m_isBuffering; }
    bool hasError() const { return m_hasError; }
    bool isFullscreen() const { return m_isFullscreen; }
    bool isPlaying() const { return m_isPlaying; }
    bool isLocked() const { return m_isLocked; }
    QString formatLabel() const { return m_formatLabel; }
    QStringList urls() const { return m_urls; }
    int currentUrlIndex() const { return m_currentUrlIndex; }
    bool showControls() const { return m_showControls; }
    double volume() const { return m_volume; }
    double brightness() const { return m_brightness; }
    int fitIndex() const { return m_fitIndex; }
    MediaPlayerEngine::FitMode fitMode() const;
    bool isDraggingVolume() const { return m_isDraggingVolume; }
    bool isDraggingBrightness() const { return m_isDraggingBrightness; }
    QString overlayLabel() const { return m_overlayLabel; }
    bool hasOverlayLabel() const { return !m_overlayLabel.isNull(); }
    bool isHideTimerActive() const { return m_hideTimer.isActive(); }
    // "HLS", then " → MPEG-TS" and " → RAW" as far as the address list reaches; "" for none.
    QString formatsTried() const;
    int hideDelayMs() const { return m_hideTimer.interval(); }
    void setHideDelayMs(int ms);
    int fitLabelDelayMs() const { return m_fitLabelDelayMs; }
    void setFitLabelDelayMs(int ms);

    // "HLS" for ".m3u8", "MPEG-TS" for ".ts", "RAW" for anything else.
    static QString formatOf(const QString &url);
    static QString fitLabel(int fitIndex);
    // Nearest integer, halves away from zero.
    static int percent(double value);

    Q_INVOKABLE void playWithFallback(const QStringList &addresses);
    Q_INVOKABLE void tryNextUrl();
    Q_INVOKABLE void onPlayerError();
    Q_INVOKABLE void resetHideTimer();
    Q_INVOKABLE void toggleControls();
    Q_INVOKABLE void enterFullscreen();
    Q_INVOKABLE void exitFullscreen();
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void togglePlayPause();
    // The reload button: back to the start of the stream, then the addresses again from the first.
    Q_INVOKABLE void reload(const QStringList &addresses);
    Q_INVOKABLE void cycleFitMode();
    Q_INVOKABLE void lock();
    Q_INVOKABLE void unlock();
    // Vertical drags: isVolume for the right zone, brightness for the left. Positions are the
    // pointer's vertical position on the screen; screenHeight is the screen's height.
    Q_INVOKABLE void onVerticalDragStart(bool isVolume, double y);
    Q_INVOKABLE void onVerticalDragUpdate(bool isVolume, double y, double screenHeight);
    Q_INVOKABLE void onVerticalDragEnd();
    // A key pressed anywhere on the live screen; answers whether it was one of the player's.
    Q_INVOKABLE bool handleKey(int key);
    Q_INVOKABLE void stopEngine();
    Q_INVOKABLE void pauseEngine();
    // The screen closes: timers stop, the engine stops and is disposed, later events are ignored.
    Q_INVOKABLE void close();

signals:
    void changed();
    void timingChanged();

private:
    void connectEngine();
    void setVolumeLevel(double value);
    void notify() { emit changed(); }

    MediaPlayerEngine *m_engine = nullptr;
    bool m_shown = true;
    bool m_isBuffering = false;
    bool m_hasError = false;
    bool m_isFullscreen = false;
    bool m_isPlaying = false;
    bool m_isLocked = false;
    QString m_formatLabel;
    QStringList m_urls;
    int m_currentUrlIndex = 0;
    bool m_showControls = true;
    QTimer m_hideTimer;
    double m_volume = 1.0;
    double m_brightness = 1.0;
    int m_fitIndex = 0;
    bool m_isDraggingVolume = false;
    bool m_isDraggingBrightness = false;
    double m_dragStartY = 0;
    double m_dragStartValue = 0;
    QString m_overlayLabel; // null: none
    int m_fitLabelDelayMs = kFitLabelDelayMs;
};
