// The player screen's keys: one file, so the whole keyboard of the screen reads in one place.
#include "presentation/player/player_controller.h"

#include <algorithm>

// --- keyboard -------------------------------------------------------------------------------------

bool PlayerController::handleKeyPress(int key, bool autoRepeat) {
    // The order below decides who gets a key: shared keys come first and work even under the lock,
    // then the lock, the open tracks panel, the volume keys and last the screen's own.
    if (!autoRepeat && m_overlay->sharedKey(key))
        return true;
    // Reports the key as handled without acting on it, so nothing further down runs while locked.
    if (m_overlay->isLocked())
        return true;
    // Keys the panel refuses, such as T and Escape, go on to the cases below, which can close it.
    if (m_tracks->isOpen() && m_tracks->key(key))
        return true;
    if (m_overlay->volumeKey(key))
        return true;
    switch (key) {
    case Qt::Key_T:
        if (!autoRepeat)
            m_tracks->toggle();
        return true;
    case Qt::Key_N:
    case Qt::Key_PageDown:
        if (!autoRepeat)
            next();
        return true;
    case Qt::Key_P:
    case Qt::Key_PageUp:
        if (!autoRepeat)
            previous();
        return true;
    case Qt::Key_BracketLeft:
    case Qt::Key_BracketRight:
        stepSpeed(key == Qt::Key_BracketRight ? 1 : -1);
        return true;
    case Qt::Key_Space:
        // Space acts on release, because only then is a tap told from a hold. The flag keeps
        // auto-repeated presses from restarting the timer.
        if (!m_spaceDown) {
            m_spaceDown = true;
            m_spaceTimer.start();
        }
        return true;
    case Qt::Key_Right:
        seekForward();
        return true;
    case Qt::Key_Left:
        seekBackward();
        return true;
    case Qt::Key_F:
        if (!autoRepeat)
            emit fullScreenToggleRequested();
        return true;
    case Qt::Key_M:
        if (autoRepeat)
            return true;
        m_overlay->toggleMute();
        return true;
    case Qt::Key_Escape:
        if (autoRepeat)
            return true;
        // One press undoes one layer: a running countdown (0 still counts as running), then the
        // open panel, then the screen itself.
        if (m_nextCountdown >= 0)
            cancelNextEpisode();
        else if (!closeInner())
            systemBack();
        return true;
    default:
        return false;
    }
}

void PlayerController::stepSpeed(int direction) {
    if (m_live)
        return;
    const QList<double> &speeds = PlayerRules::speeds();
    const auto at = std::find(speeds.begin(), speeds.end(), m_speed);
    // A speed that is not on the list steps from 1.0, so 1.1 goes up to 1.25. The clamp keeps 2.0
    // at 2.0 on a further step up.
    const qsizetype index = at == speeds.end() ? speeds.indexOf(1.0) : at - speeds.begin();
    setSpeed(speeds.at(std::clamp<qsizetype>(index + direction, 0, speeds.size() - 1)));
    m_overlay->resetHideTimer();
}

bool PlayerController::closeInner() {
    if (!m_tracks->isOpen())
        return false;
    m_tracks->toggle();
    return true;
}

bool PlayerController::handleKeyRelease(int key, bool autoRepeat) {
    if (key != Qt::Key_Space || autoRepeat)
        return false;
    // No press was recorded here, for instance because the open tracks panel took it, so the
    // release must not toggle playback.
    if (!m_spaceDown)
        return false;
    m_spaceTimer.stop();
    if (m_spaceHoldActive)
        endSpeedBoost();
    else if (!m_overlay->isLocked())
        togglePlayPause();
    m_spaceDown = false;
    m_spaceHoldActive = false;
    return true;
}
