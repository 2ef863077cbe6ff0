/*
 * Connects a live stream session with the playback controls drawn over it, and turns keys and
 * buttons into actions on both. Volume requests travel from the overlay to the session, and the
 * session's reported volume comes back to the overlay. Opening a stream restarts the controls'
 * hide timer unless it is a reconnection or a quiet open.
 */
#include "presentation/live/live_player_controller.h"

LivePlayerController::LivePlayerController(QObject *parent)
    : LivePlayerController(MediaPlayerEngine::Options{}, parent) {}

LivePlayerController::LivePlayerController(std::optional<MediaPlayerEngine::Options> options, QObject *parent)
    : QObject(parent)
    , m_session(new StreamSession(this))
    // A volume key's label stays until the controls hide, which also ends a drag.
    , m_overlay(new PlaybackOverlay(
          {.hideDelayMs = kHideDelayMs, .hidingEndsDrag = true, .keyLabelExpires = false}, this)) {
    m_session->setLive(true);
    // The controls may hide only while an unclosed session is playing, so they stay up when it is
    // paused.
    m_overlay->setHideCondition([this] { return !m_session->isClosed() && m_session->isPlaying(); });
    connect(m_overlay, &PlaybackOverlay::volumeRequested, m_session, &StreamSession::setVolume);
    connect(m_session, &StreamSession::volumeChanged, m_overlay, &PlaybackOverlay::applyVolume);
    connect(m_session, &StreamSession::opening, this, [this](bool reconnection) {
        if (!reconnection && !m_quietOpen)
            m_overlay->resetHideTimer();
    });
    // With std::nullopt no engine is created here; the default constructor passes default options
    // and so gets one.
    if (options)
        attachEngine(new MediaPlayerEngine(*options, this));
}

LivePlayerController::~LivePlayerController() {
    close();
}

void LivePlayerController::playWithFallback(const QStringList &addresses, bool quiet) {
    // Set before open(), because the session's opening handler reads it to decide whether to
    // restart the hide timer.
    m_quietOpen = quiet;
    m_session->open(addresses);
}

void LivePlayerController::enterFullscreen() {
    m_isFullscreen = true;
    emit changed();
}

void LivePlayerController::exitFullscreen() {
    m_isFullscreen = false;
    emit changed();
}

void LivePlayerController::toggleFullscreen() {
    m_isFullscreen ? exitFullscreen() : enterFullscreen();
}

void LivePlayerController::togglePlayPause() {
    // With nothing open there is no stream to resume, so whoever listens to startRequested has to
    // supply the addresses.
    if (!m_session->isOpen())
        emit startRequested();
    else
        m_session->isPlaying() ? m_session->pause() : m_session->play();
}

void LivePlayerController::reload(const QStringList &addresses) {
    // With an empty address list this seek is all that happens to the stream; otherwise the
    // addresses are opened afresh.
    m_session->seek(0);
    if (!addresses.isEmpty())
        playWithFallback(addresses);
    m_overlay->resetHideTimer();
}

bool LivePlayerController::handleKey(int key) {
    // The order matters: shared keys work even while the controls are locked, whereas volume,
    // play, fullscreen and mute keys are reported as unhandled until they are unlocked.
    if (m_overlay->sharedKey(key))
        return true;
    if (m_overlay->isLocked())
        return false;
    if (m_overlay->volumeKey(key))
        return true;
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        togglePlayPause();
        return true;
    case Qt::Key_F:
        toggleFullscreen();
        return true;
    case Qt::Key_M:
        m_overlay->toggleMute();
        return true;
    default:
        return false;
    }
}

// Twice is harmless: the session closes once, and the overlay's timers are merely stopped again.
void LivePlayerController::close() {
    m_overlay->stop();
    m_session->close();
}
