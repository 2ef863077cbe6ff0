#include "presentation/live/live_player_controller.h"

#include <QtMath>

namespace {
const QStringList kFormatChain = {QStringLiteral("HLS"), QStringLiteral("MPEG-TS"), QStringLiteral("RAW")};
}

LivePlayerController::LivePlayerController(QObject *parent)
    : LivePlayerController(MediaPlayerEngine::Options{}, parent) {}

LivePlayerController::LivePlayerController(const MediaPlayerEngine::Options &options, QObject *parent)
    : QObject(parent)
    , m_engine(new MediaPlayerEngine(options, this)) {
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideDelayMs);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        if (!m_shown || !m_isPlaying || m_isLocked)
            return;
        m_showControls = false;
        m_isDraggingVolume = false;
        m_isDraggingBrightness = false;
        m_overlayLabel = QString();
        notify();
    });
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
        if (!m_shown)
            return;
        m_volume = volume / 100.0;
        notify();
    });
}

MediaPlayerEngine::FitMode LivePlayerController::fitMode() const {
    static const MediaPlayerEngine::FitMode modes[] = {
        MediaPlayerEngine::FitMode::Contain, MediaPlayerEngine::FitMode::Fill,
        MediaPlayerEngine::FitMode::Cover, MediaPlayerEngine::FitMode::None};
    return modes[m_fitIndex];
}

QString LivePlayerController::formatsTried() const {
    return QStringList(kFormatChain.mid(0, qMin(m_urls.size(), kFormatChain.size())))
        .join(QStringLiteral(" \u2192 "));
}

void LivePlayerController::setHideDelayMs(int ms) {
    if (ms == m_hideTimer.interval())
        return;
    m_hideTimer.setInterval(ms);
    emit timingChanged();
}

void LivePlayerController::setFitLabelDelayMs(int ms) {
    if (ms == m_fitLabelDelayMs)
        return;
    m_fitLabelDelayMs = ms;
    emit timingChanged();
}

QString LivePlayerController::formatOf(const QString &url) {
    if (url.endsWith(QLatin1String(".m3u8")))
        return kFormatChain[0];
    if (url.endsWith(QLatin1String(".ts")))
        return kFormatChain[1];
    return kFormatChain[2];
}

QString LivePlayerController::fitLabel(int fitIndex) {
    static const QStringList labels = {QStringLiteral("Fit"), QStringLiteral("Stretch"),
                                       QStringLiteral("Crop"), QStringLiteral("100%")};
    return labels.value(fitIndex);
}

int LivePlayerController::percent(double value) {
    return int(std::round(value * 100)); // std::round rounds halves away from zero
}

void LivePlayerController::playWithFallback(const QStringList &addresses) {
    if (addresses.isEmpty()) {
        m_hasError = true;
        m_isBuffering = false;
        notify();
        return;
    }
    m_urls = addresses;
    m_currentUrlIndex = 0;
    tryNextUrl();
}

void LivePlayerController::tryNextUrl() {
    if (m_currentUrlIndex >= m_urls.size()) {
        m_hasError = true;
        m_isBuffering = false;
        notify();
        return;
    }
    const QString url = m_urls.at(m_currentUrlIndex);
    m_formatLabel = formatOf(url);
    m_hasError = false;
    m_isBuffering = true;
    m_showControls = true;
    notify();
    m_engine->open(url);
    resetHideTimer();
}

void LivePlayerController::onPlayerError() {
    ++m_currentUrlIndex;
    if (m_currentUrlIndex < m_urls.size()) {
        tryNextUrl();
        return;
    }
    m_hasError = true;
    m_isBuffering = false;
    notify();
}

void LivePlayerController::resetHideTimer() {
    m_showControls = true;
    notify();
    m_hideTimer.start();
}

void LivePlayerController::toggleControls() {
    if (m_isLocked)
        return;
    m_showControls = !m_showControls;
    m_isDraggingVolume = false;
    m_isDraggingBrightness = false;
    m_overlayLabel = QString();
    notify();
    if (m_showControls)
        resetHideTimer();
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
    resetHideTimer();
}

void LivePlayerController::cycleFitMode() {
    m_fitIndex = (m_fitIndex + 1) % 4;
    const QString label = fitLabel(m_fitIndex);
    m_overlayLabel = label;
    resetHideTimer();
    QTimer::singleShot(m_fitLabelDelayMs, this, [this] {
        if (m_shown && m_overlayLabel == fitLabel(m_fitIndex)) {
            m_overlayLabel = QString();
            notify();
        }
    });
}

void LivePlayerController::lock() {
    m_isLocked = true;
    notify();
}

void LivePlayerController::unlock() {
    m_isLocked = false;
    resetHideTimer();
}

void LivePlayerController::onVerticalDragStart(bool isVolume, double y) {
    m_dragStartY = y;
    m_dragStartValue = isVolume ? m_volume : m_brightness;
    (isVolume ? m_isDraggingVolume : m_isDraggingBrightness) = true;
    notify();
}

void LivePlayerController::onVerticalDragUpdate(bool isVolume, double y, double screenHeight) {
    if (screenHeight <= 0)
        return;
    const double value = qBound(0.0, m_dragStartValue + (m_dragStartY - y) / screenHeight, 1.0);
    if (isVolume) {
        setVolumeLevel(value);
    } else {
        m_brightness = value;
        m_overlayLabel = QStringLiteral("Brightness: %1%").arg(percent(value));
    }
    resetHideTimer();
}

void LivePlayerController::onVerticalDragEnd() {
    m_isDraggingVolume = false;
    m_isDraggingBrightness = false;
    m_overlayLabel = QString();
    notify();
}

void LivePlayerController::setVolumeLevel(double value) {
    m_volume = value;
    m_engine->setVolume(percent(value));
    m_overlayLabel = QStringLiteral("Volume: %1%").arg(percent(value));
}

bool LivePlayerController::handleKey(int key) {
    if (m_isLocked)
        return false;
    switch (key) {
    case Qt::Key_Space:
        togglePlayPause();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        setVolumeLevel(qBound(0.0, m_volume + (key == Qt::Key_Up ? 0.05 : -0.05), 1.0));
        resetHideTimer();
        return true;
    case Qt::Key_F:
        toggleFullscreen();
        return true;
    case Qt::Key_M:
        if (m_volume > 0) {
            m_engine->setVolume(0);
            m_volume = 0;
        } else {
            m_engine->setVolume(100);
            m_volume = 1;
        }
        notify();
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
    m_hideTimer.stop();
    stopEngine();
    m_engine->dispose();
}
