#include "presentation/live/live_player_controller.h"

LivePlayerController::LivePlayerController(QObject *parent)
    : LivePlayerController(MediaPlayerEngine::Options{}, parent) {}

LivePlayerController::LivePlayerController(const MediaPlayerEngine::Options &options, QObject *parent)
    : QObject(parent)
    , m_engine(new MediaPlayerEngine(options, this))
    // A volume key's label stays until the controls hide, which also ends a drag.
    , m_overlay(new PlaybackOverlay(
          {.hideDelayMs = kHideDelayMs, .hidingEndsDrag = true, .keyLabelExpires = false}, this)) {
    m_overlay->setHideCondition([this] { return m_shown && m_isPlaying; });
    connect(m_overlay, &PlaybackOverlay::volumeRequested, m_engine, &MediaPlayerEngine::setVolume);
    connectEngine();
}

LivePlayerController::~LivePlayerController() {
    close();
}

void LivePlayerController::connectEngine() {
    connect(m_engine, &MediaPlayerEngine::bufferingChanged, this, [this](bool buffering) {
        if (!m_shown)
            return;
        m_isBuffering = buffering;
        notify();
    });
    connect(m_engine, &MediaPlayerEngine::errorOccurred, this, [this] {
        if (m_shown)
            onPlayerError();
    });
    connect(m_engine, &MediaPlayerEngine::playingChanged, this, [this](bool playing) {
        if (!m_shown)
            return;
        m_isPlaying = playing;
        notify();
    });
    connect(m_engine, &MediaPlayerEngine::volumeChanged, this, [this](int volume) {
        if (m_shown)
            m_overlay->applyVolume(volume);
    });
}

void LivePlayerController::playWithFallback(const QStringList &addresses) {
    if (addresses.isEmpty()) {
        m_hasError = true;
        m_isBuffering = false;
        notify();
        return;
    }
    m_fallback.reset(addresses);
    tryNextUrl();
}

void LivePlayerController::tryNextUrl() {
    if (!m_fallback.hasCurrent()) {
        m_hasError = true;
        m_isBuffering = false;
        notify();
        return;
    }
    const QString url = m_fallback.current();
    m_formatLabel = AddressFallback::formatOf(url);
    m_hasError = false;
    m_isBuffering = true;
    notify();
    m_engine->open(url);
    m_overlay->resetHideTimer();
}

void LivePlayerController::onPlayerError() {
    if (m_fallback.advance()) {
        tryNextUrl();
        return;
    }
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
    if (m_isPlaying)
        m_engine->pause();
    else
        m_engine->play();
}

void LivePlayerController::reload(const QStringList &addresses) {
    m_engine->seek(0);
    if (!addresses.isEmpty())
        playWithFallback(addresses);
    m_overlay->resetHideTimer();
}

bool LivePlayerController::handleKey(int key) {
    if (m_overlay->isLocked())
        return false;
    switch (key) {
    case Qt::Key_Space:
        togglePlayPause();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        m_overlay->stepVolume(key == Qt::Key_Up ? 1 : -1);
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
    if (!m_engine->isDisposed())
        m_engine->stop();
}

void LivePlayerController::pauseEngine() {
    if (!m_engine->isDisposed())
        m_engine->pause();
}

void LivePlayerController::close() {
    if (!m_shown)
        return;
    m_shown = false;
    m_overlay->stop();
    stopEngine();
    m_engine->dispose();
}
