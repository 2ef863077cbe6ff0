#pragma once

#include "player/media_player_engine.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

// What the player screen and the live screen's player share above the picture: controls that fade
// after a while, the lock, vertical drags for volume and brightness with their label, the dimming
// that stands for brightness, the fit-mode cycle and mute. Owned by a player controller, which
// decides when hiding is allowed and forwards volumeRequested to its engine.
class PlaybackOverlay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a player controller")
    Q_PROPERTY(bool showControls READ showControls NOTIFY changed)
    Q_PROPERTY(bool isLocked READ isLocked NOTIFY changed)
    Q_PROPERTY(double volume READ volume NOTIFY changed)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY changed)
    Q_PROPERTY(double brightness READ brightness NOTIFY changed)
    Q_PROPERTY(double dimOpacity READ dimOpacity NOTIFY changed)
    Q_PROPERTY(bool isDraggingVolume READ isDraggingVolume NOTIFY changed)
    Q_PROPERTY(bool isDraggingBrightness READ isDraggingBrightness NOTIFY changed)
    Q_PROPERTY(QString overlayLabel READ overlayLabel NOTIFY changed)
    Q_PROPERTY(bool hasOverlayLabel READ hasOverlayLabel NOTIFY changed)
    Q_PROPERTY(int fitIndex READ fitIndex NOTIFY changed)
    Q_PROPERTY(MediaPlayerEngine::FitMode fitMode READ fitMode NOTIFY changed)
    Q_PROPERTY(QString fitIcon READ fitIcon NOTIFY changed)
    Q_PROPERTY(int hideDelayMs READ hideDelayMs WRITE setHideDelayMs NOTIFY timingChanged)
    Q_PROPERTY(int labelDelayMs READ labelDelayMs WRITE setLabelDelayMs NOTIFY timingChanged)

public:
    static constexpr int kLabelDelayMs = 2000;
    static constexpr double kVolumeStep = 0.05;

    // How one player differs from the other.
    struct Rules {
        int hideDelayMs = 4000;
        double brightness = 1.0; // at the start
        // Toggling or hiding the controls also ends a drag's indicators and drops the label.
        bool hidingEndsDrag = false;
        // A volume key's label goes after labelDelayMs; else it stays until something replaces it.
        bool keyLabelExpires = true;
    };

    explicit PlaybackOverlay(const Rules &rules, QObject *parent = nullptr);

    // Asked when the hide timer runs out; false keeps the controls shown. Unset: they always hide.
    void setHideCondition(std::function<bool()> mayHide) { m_mayHide = std::move(mayHide); }

    bool showControls() const { return m_showControls; }
    bool isLocked() const { return m_isLocked; }
    double volume() const { return m_volume; }
    bool isMuted() const { return m_volume <= 0; }
    double brightness() const { return m_brightness; }
    // The opacity of the black shade over the picture: brightness never touches the display.
    double dimOpacity() const;
    bool isDraggingVolume() const { return m_isDraggingVolume; }
    bool isDraggingBrightness() const { return m_isDraggingBrightness; }
    QString overlayLabel() const { return m_overlayLabel; }
    bool hasOverlayLabel() const { return !m_overlayLabel.isEmpty(); }
    int fitIndex() const { return m_fitIndex; }
    MediaPlayerEngine::FitMode fitMode() const;
    QString fitIcon() const;
    bool isHideTimerActive() const { return m_hideTimer.isActive(); }
    int hideDelayMs() const { return m_hideTimer.interval(); }
    void setHideDelayMs(int ms);
    int labelDelayMs() const { return m_labelTimer.interval(); }
    void setLabelDelayMs(int ms);

    // "Fit", "Stretch", "Crop", "100%"; "" past the last.
    static QString fitLabel(int fitIndex);
    // 0.125 → "13%": nearest integer, halves away from zero.
    static QString percentText(double value);

    // Shows the controls and starts their countdown again.
    Q_INVOKABLE void resetHideTimer();
    // Starts the countdown when the controls are shown and none runs (playback has just started).
    void resumeHideTimer();
    // Ignored while locked.
    Q_INVOKABLE void toggleControls();
    Q_INVOKABLE void lock();
    Q_INVOKABLE void unlock();
    Q_INVOKABLE void cycleFit();
    // isVolume: the right zone; else brightness on the left. y: the pointer's vertical position;
    // height: the screen's height.
    Q_INVOKABLE void onVerticalDragStart(bool isVolume, double y);
    Q_INVOKABLE void onVerticalDragUpdate(bool isVolume, double y, double height);
    Q_INVOKABLE void onVerticalDragEnd();
    // Up (+1) or down (-1) one step, clamped, with its label.
    void stepVolume(int direction);
    // The arrow keys both players give the volume: Up and Down step it. True when the key was one.
    bool volumeKey(int key);
    // The letter keys both players share: L locks and unlocks (the only key a locked player
    // takes, so the keyboard can always undo it), A cycles the fit. True when the key was one.
    bool sharedKey(int key);
    // A short word over the picture (a channel zapped to), gone after the label delay.
    void announce(const QString &label) { setLabel(label, true); }
    // Silent to full and anything else to silent.
    void toggleMute();
    // The engine's volume, 0 to 100.
    void applyVolume(int volume);
    // Timers stop; nothing changes any more on its own.
    void stop();

signals:
    void changed();
    void timingChanged();
    // Work for the engine: 0 to 100.
    void volumeRequested(int volume);

private:
    void hideIfAllowed();
    void endDrag();
    void setLabel(const QString &label, bool expires);
    void setVolumeFromUser(double value);
    void setVolumeFromKey(double value); // with the key's label

    Rules m_rules;
    std::function<bool()> m_mayHide;
    bool m_showControls = true;
    bool m_isLocked = false;
    double m_volume = 1.0;
    double m_volumeBeforeMute = 0; // what unmuting goes back to
    double m_brightness = 1.0;
    bool m_isDraggingVolume = false;
    bool m_isDraggingBrightness = false;
    double m_dragStartY = 0;
    double m_dragStartValue = 0;
    QString m_overlayLabel;
    int m_fitIndex = 0;
    QTimer m_hideTimer;
    QTimer m_labelTimer;
};
