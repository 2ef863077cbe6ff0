/*
 * Holds the state drawn over the picture and changes it in answer to keys, drags, toggles and two
 * single-shot timers. User volume changes are stored, sent out through volumeRequested() and
 * labelled, while applyVolume() takes the engine's value back without a new request. Most user
 * actions also restart the hide countdown, which ends in hideIfAllowed(). One changed() signal
 * serves all displayed state, so helpers that do not emit it rely on their callers to do so.
 */
#include "presentation/playback/playback_overlay.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

PlaybackOverlay::PlaybackOverlay(const Rules &rules, QObject *parent)
    : QObject(parent)
    , m_rules(rules)
    , m_brightness(rules.brightness) {
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(rules.hideDelayMs);
    connect(&m_hideTimer, &QTimer::timeout, this, &PlaybackOverlay::hideIfAllowed);

    m_labelTimer.setSingleShot(true);
    m_labelTimer.setInterval(kLabelDelayMs);
    connect(&m_labelTimer, &QTimer::timeout, this, [this] {
        // A drag's label stays while the drag lasts.
        if (!m_overlayLabel.isEmpty() && !m_isDraggingVolume && !m_isDraggingBrightness) {
            m_overlayLabel.clear();
            emit changed();
        }
    });
}

double PlaybackOverlay::dimOpacity() const {
    // Full brightness gives 0, half gives 0.35 and none gives 0.7, so the picture never goes fully
    // black.
    return std::clamp((1 - m_brightness) * 0.7, 0.0, 1.0);
}

MediaPlayerEngine::FitMode PlaybackOverlay::fitMode() const {
    // The order must match the lists in fitIcon() and fitLabel(), since m_fitIndex indexes all
    // three: 2 is Cover, "fit_cover" and "Crop".
    static const MediaPlayerEngine::FitMode modes[] = {
        MediaPlayerEngine::FitMode::Contain, MediaPlayerEngine::FitMode::Fill,
        MediaPlayerEngine::FitMode::Cover, MediaPlayerEngine::FitMode::None};
    return modes[std::clamp(m_fitIndex, 0, 3)];
}

QString PlaybackOverlay::fitIcon() const {
    static const QStringList icons = {QStringLiteral("fit_contain"), QStringLiteral("fit_fill"),
                                      QStringLiteral("fit_cover"), QStringLiteral("fit_none")};
    return icons.value(m_fitIndex);
}

QString PlaybackOverlay::fitLabel(int fitIndex) {
    static const QStringList labels = {QStringLiteral("Fit"), QStringLiteral("Stretch"),
                                       QStringLiteral("Crop"), QStringLiteral("100%")};
    return labels.value(fitIndex);
}

QString PlaybackOverlay::percentText(double value) {
    return QString::number(std::lround(value * 100)) + QLatin1Char('%');
}

void PlaybackOverlay::setHideDelayMs(int ms) {
    // Setting the interval of a running QTimer starts its countdown anew, so an unchanged value
    // must not get that far.
    if (ms == m_hideTimer.interval())
        return;
    m_hideTimer.setInterval(ms);
    emit timingChanged();
}

void PlaybackOverlay::setLabelDelayMs(int ms) {
    if (ms == m_labelTimer.interval())
        return;
    m_labelTimer.setInterval(ms);
    emit timingChanged();
}

void PlaybackOverlay::resetHideTimer() {
    m_hideTimer.stop();
    if (!m_showControls) {
        m_showControls = true;
        emit changed();
    }
    m_hideTimer.start();
}

void PlaybackOverlay::resumeHideTimer() {
    // A countdown already running is left alone, so repeated calls do not keep putting off the
    // hiding.
    if (m_showControls && !m_hideTimer.isActive())
        resetHideTimer();
}

void PlaybackOverlay::hideIfAllowed() {
    // A refusal leaves the single-shot timer spent: the controls stay until a later call restarts
    // the countdown or toggles them.
    if (m_isLocked || (m_mayHide && !m_mayHide()))
        return;
    m_showControls = false;
    if (m_rules.hidingEndsDrag)
        endDrag();
    emit changed();
}

void PlaybackOverlay::toggleControls() {
    if (m_isLocked)
        return;
    if (m_rules.hidingEndsDrag)
        endDrag();
    if (m_showControls) {
        m_hideTimer.stop();
        m_showControls = false;
        emit changed();
    } else {
        resetHideTimer();
        emit changed();
    }
}

void PlaybackOverlay::lock() {
    m_isLocked = true;
    emit changed();
    resetHideTimer();
}

void PlaybackOverlay::unlock() {
    m_isLocked = false;
    emit changed();
    // The countdown begun by lock() may have run out and been refused, so hiding needs a new one.
    resetHideTimer();
}

void PlaybackOverlay::cycleFit() {
    m_fitIndex = (m_fitIndex + 1) % 4;
    setLabel(fitLabel(m_fitIndex), true);
    resetHideTimer();
}

void PlaybackOverlay::setLabel(const QString &label, bool expires) {
    m_overlayLabel = label;
    // A lasting label must stop the timer, or the countdown of an earlier label would clear it.
    if (expires)
        m_labelTimer.start();
    else
        m_labelTimer.stop();
    emit changed();
}

// Does not emit changed(); both callers follow with setLabel(), which does. Rounding matters in
// the request: 0.29 * 100 falls just below 29 in floating point and would truncate to 28.
void PlaybackOverlay::setVolumeFromUser(double value) {
    m_volume = std::clamp(value, 0.0, 1.0);
    emit volumeRequested(int(std::lround(m_volume * 100)));
}

void PlaybackOverlay::onVerticalDragStart(bool isVolume, double y) {
    m_dragStartY = y;
    // The value at the start stays fixed for the whole drag, so each update is worked out from
    // there and rounding errors do not add up.
    m_dragStartValue = isVolume ? m_volume : m_brightness;
    m_isDraggingVolume = isVolume;
    m_isDraggingBrightness = !isVolume;
    emit changed();
}

void PlaybackOverlay::onVerticalDragUpdate(bool isVolume, double y, double height) {
    if (height <= 0)
        return;
    // y grows downwards, so moving up raises the value, and the full height covers the whole
    // range. From 0.5, a move from y 600 to 330 on a height of 1080 adds 270 / 1080 = 0.25 and
    // gives 0.75.
    const double value = std::clamp(m_dragStartValue + (m_dragStartY - y) / height, 0.0, 1.0);
    if (isVolume) {
        setVolumeFromUser(value);
        setLabel(QStringLiteral("Volume: ") + percentText(value), false);
    } else {
        // Brightness is not sent to the engine; it shows through dimOpacity(), which is read again
        // when setLabel() emits changed().
        m_brightness = value;
        setLabel(QStringLiteral("Brightness: ") + percentText(value), false);
    }
    resetHideTimer();
}

// Emits nothing, so callers must emit changed() afterwards. The label is cleared whatever set it,
// while the volume or brightness reached is kept.
void PlaybackOverlay::endDrag() {
    m_isDraggingVolume = false;
    m_isDraggingBrightness = false;
    m_overlayLabel.clear();
    m_labelTimer.stop();
}

void PlaybackOverlay::onVerticalDragEnd() {
    endDrag();
    emit changed();
}

void PlaybackOverlay::stepVolume(int direction) {
    setVolumeFromKey(m_volume + (direction > 0 ? kVolumeStep : -kVolumeStep));
}

void PlaybackOverlay::setVolumeFromKey(double value) {
    setVolumeFromUser(value);
    // The label uses the clamped m_volume, not value: a step up from 0.98 asks for 1.03 and reads
    // "100%".
    setLabel(QStringLiteral("Volume: ") + percentText(m_volume), m_rules.keyLabelExpires);
    resetHideTimer();
}

bool PlaybackOverlay::volumeKey(int key) {
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    // Unlike a drag, nothing ends a key press later; keyLabelExpires says whether its label goes.
    stepVolume(key == Qt::Key_Up ? 1 : -1);
    return true;
}

bool PlaybackOverlay::sharedKey(int key) {
    if (key == Qt::Key_L) {
        if (m_isLocked)
            unlock();
        else
            lock();
        return true;
    }
    // While locked, A falls through and is reported as not handled.
    if (key == Qt::Key_A && !m_isLocked) {
        cycleFit();
        return true;
    }
    return false;
}

void PlaybackOverlay::toggleMute() {
    // The key says what it did; the muted badge then stays while the sound is off. Unmuting goes
    // back to the level before (full when it was muted from the start or dragged to nothing).
    if (m_volume > 0) {
        // Saved first, because setVolumeFromKey() overwrites m_volume: muting at 0.4 stores 0.4,
        // and the next call restores it.
        m_volumeBeforeMute = m_volume;
        setVolumeFromKey(0.0);
    } else {
        setVolumeFromKey(m_volumeBeforeMute > 0 ? m_volumeBeforeMute : 1.0);
    }
}

void PlaybackOverlay::applyVolume(int volume) {
    // The engine works in whole percents, so a dragged 0.554 goes out as 55 and becomes 0.55 here
    // when reported back. A drag in progress is not disturbed, as it counts from m_dragStartValue.
    const double value = volume / 100.0;
    if (m_volume == value)
        return;
    m_volume = value;
    emit changed();
}

// The controls and label stay as they are, and a later resetHideTimer() or expiring label starts
// its timer again.
void PlaybackOverlay::stop() {
    m_hideTimer.stop();
    m_labelTimer.stop();
}
