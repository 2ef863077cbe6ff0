#include "presentation/live/live_player_controller.h"

LivePlayerController::LivePlayerController(QObject *parent)
    : LivePlayerController(MediaPlayerEngine::Options{}, parent) {}

LivePlayerController::LivePlayerController(std::optional<MediaPlayerEngine::Options> options, QObject *parent)
    : QObject(parent)
    // A volume key's label stays until the controls hide, which also ends a drag.
    , m_overlay(new PlaybackOverlay(
          {.hideDelayMs = kHideDelayMs, .hidingEndsDrag = true, .keyLabelExpires = false}, this))
    , m_connection(new ConnectionWatch(this)) {
    m_overlay->setHideCondition([this] { return m_shown && m_isPlaying; });
    connect(m_overlay, &PlaybackOverlay::volumeRequested, this, &LivePlayerController::volumeRequested);
    connect(m_connection, &ConnectionWatch::reopenRequested, this, [this] {
        if (m_shown && m_fallback.hasCurrent())
            emit openRequested(m_fallback.current());
    });
    connect(m_connection, &ConnectionWatch::gaveUp, this, [this] {
        m_isOpen = false;
        emit stopRequested();
        m_hasError = true;
        m_isBuffering = false;
        notify();
    });
    if (options)
        attachEngine(new MediaPlayerEngine(*options, this));
}

LivePlayerController::~LivePlayerController() {
    close();
}

void LivePlayerController::attachEngine(MediaPlayerEngine *engine) {
    if (!m_link.attach(engine, this))
        return;
    connect(this, &LivePlayerController::playRequested, engine, &MediaPlayerEngine::play);
    connect(this, &LivePlayerController::pauseRequested, engine, &MediaPlayerEngine::pause);
    m_link.take(connect(engine, &MediaPlayerEngine::positionChanged, m_connection,
                        &ConnectionWatch::positionChanged));
    // A live stream has no end: one that ends has lost its server.
    m_link.take(connect(engine, &MediaPlayerEngine::ended, m_connection, &ConnectionWatch::lost));
}

void LivePlayerController::playWithFallback(const QStringList &addresses, bool quiet) {
    m_quietOpen = quiet;
    m_connection->reset();
    if (addresses.isEmpty()) {
        m_hasError = true;
        m_isBuffering = false;
        notify();
        return;
    }
    m_fallback.reset(addresses);
    tryCurrentUrl();
}

void LivePlayerController::tryCurrentUrl() {
    const QString url = m_fallback.current();
    m_formatLabel = AddressFallback::formatOf(url);
    m_hasError = false;
    m_isBuffering = true;
    notify();
    emit openRequested(url);
    m_isOpen = true;
    if (!m_quietOpen)
        m_overlay->resetHideTimer();
}

void LivePlayerController::applyPlaying(bool playing) {
    if (!m_shown)
        return;
    m_isPlaying = playing;
    m_connection->setPlaying(playing);
    notify();
}

void LivePlayerController::applyBuffering(bool buffering) {
    if (!m_shown)
        return;
    m_connection->setBuffering(buffering);
    m_isBuffering = buffering;
    notify();
}

void LivePlayerController::applyVolume(int volume) {
    if (m_shown)
        m_overlay->applyVolume(volume);
}

void LivePlayerController::applyError(const QString &, bool networkFailure) {
    if (!m_shown || m_connection->takeFailure(networkFailure))
        return;
    if (m_fallback.advance()) {
        tryCurrentUrl();
        return;
    }
    m_connection->setUnreachable(networkFailure);
    m_hasError = true;
    m_isBuffering = false;
    notify();
}

void LivePlayerController::enterFullscreen() {
    // Phones would also ask for their immersive system mode here; the desktop has none.
    m_isFullscreen = true;
    notify();
}

void LivePlayerController::exitFullscreen() {
    m_isFullscreen = false;
    notify();
}

void LivePlayerController::toggleFullscreen() {
    m_isFullscreen ? exitFullscreen() : enterFullscreen();
}

void LivePlayerController::togglePlayPause() {
    if (!m_isOpen)
        emit startRequested();
    else if (m_isPlaying)
        emit pauseRequested();
    else
        emit playRequested();
}

void LivePlayerController::reload(const QStringList &addresses) {
    emit seekRequested(0);
    if (!addresses.isEmpty())
        playWithFallback(addresses);
    m_overlay->resetHideTimer();
}

bool LivePlayerController::handleKey(int key) {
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

void LivePlayerController::stopEngine() {
    if (!m_shown)
        return;
    m_isOpen = false;
    m_isPlaying = false;
    emit stopRequested();
    notify();
}

void LivePlayerController::pauseEngine() {
    if (m_shown)
        emit pauseRequested();
}

void LivePlayerController::close() {
    if (!m_shown)
        return;
    m_shown = false;
    m_overlay->stop();
    m_connection->stop();
    m_link.release();
}
