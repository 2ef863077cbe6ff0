#include "presentation/player/player_controller.h"

#include "core/constants/app_strings.h"
#include "data/local/app_settings.h"

#include "core/utils/log_categories.h"

#include "core/errors/errors.h"
#include "core/utils/redaction.h"
#include "data/local/watch_position_store.h"
#include "presentation/shared/app_router.h"
#include "presentation/shared/controller_services.h"

#include <QDebug>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

const QList<double> kSpeeds = {0.5, 1.0, 1.25, 1.5, 2.0};

QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

PlayerController::PlayerController(QObject *parent)
    : PlayerController(ControllerServices<PlayerController>::get(), parent) {
    MediaPlayerEngine::Options options;
    options.title = QStringLiteral("Velomar TV");
    attachEngine(new MediaPlayerEngine(options, this));
    m_ownsEngine = true;
}

PlayerController::PlayerController(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    // The picture starts at full brightness: dimming it is the brightness drag's alone.
    , m_overlay(new PlaybackOverlay({.hideDelayMs = kHideControlsMs}, this))
    , m_connection(new ConnectionWatch(this)) {
    connect(m_connection, &ConnectionWatch::reopenRequested, this, [this] {
        // Opened again where it stopped, as a resume.
        if (m_position >= 1)
            m_resumeSeconds = int(m_position);
        if (m_shown && m_fallback.hasCurrent())
            emit openRequested(m_fallback.current());
    });
    connect(m_connection, &ConnectionWatch::gaveUp, this, [this] {
        emit stopRequested();
        m_hasError = true;
        m_isBuffering = false;
        emit changed();
    });
    m_overlay->setHideCondition([this] { return m_shown && m_isPlaying && !m_isSeeking && !m_showSettings; });
    connect(m_overlay, &PlaybackOverlay::volumeRequested, this, &PlayerController::volumeRequested);
    // Subtitles rise above the seek bar and times while the controls show.
    connect(m_overlay, &PlaybackOverlay::changed, this, [this] {
        const int position = m_overlay->showControls() ? kSubtitlesOverControls : 100;
        if (position != m_subtitlePosition) {
            m_subtitlePosition = position;
            emit subtitlePositionRequested(position);
        }
    });

    m_saveTimer.setInterval(kSaveIntervalMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &PlayerController::saveCurrentPosition);

    for (QTimer *ripple : {&m_forwardRippleTimer, &m_backwardRippleTimer}) {
        ripple->setSingleShot(true);
        ripple->setInterval(kRippleMs);
    }
    connect(&m_forwardRippleTimer, &QTimer::timeout, this, [this] {
        if (m_shown && m_showForwardRipple) {
            m_showForwardRipple = false;
            emit changed();
        }
    });
    connect(&m_backwardRippleTimer, &QTimer::timeout, this, [this] {
        if (m_shown && m_showBackwardRipple) {
            m_showBackwardRipple = false;
            emit changed();
        }
    });

    m_spaceTimer.setSingleShot(true);
    m_spaceTimer.setInterval(kSpaceHoldMs);
    connect(&m_spaceTimer, &QTimer::timeout, this, [this] {
        if (m_spaceDown && !m_overlay->isLocked()) {
            m_spaceHoldActive = true;
            startSpeedBoost();
        }
    });
}

PlayerController::~PlayerController() {
    close();
}

void PlayerController::attachEngine(MediaPlayerEngine *engine) {
    if (!m_link.attach(engine, this))
        return;
    m_link.take(connect(engine, &MediaPlayerEngine::positionChanged, this, &PlayerController::applyPosition));
    m_link.take(connect(engine, &MediaPlayerEngine::durationChanged, this, &PlayerController::applyDuration));
    m_link.take(connect(engine, &MediaPlayerEngine::tracksChanged, this, &PlayerController::applyTracks));
    m_link.take(connect(engine, &MediaPlayerEngine::ended, this, &PlayerController::applyEnded));
    connect(this, &PlayerController::rateRequested, engine, &MediaPlayerEngine::setRate);
    connect(this, &PlayerController::playOrPauseRequested, engine, &MediaPlayerEngine::playOrPause);
    connect(this, &PlayerController::audioTrackRequested, engine, &MediaPlayerEngine::setAudioTrack);
    connect(this, &PlayerController::subtitleTrackRequested, engine, &MediaPlayerEngine::setSubtitleTrack);
    connect(this, &PlayerController::subtitlePositionRequested, engine,
            &MediaPlayerEngine::setSubtitlePosition);
}

// --- pure rules -----------------------------------------------------------------------------------

QString PlayerController::fmt(double seconds) {
    const qint64 total = seconds > 0 && std::isfinite(seconds) ? qint64(seconds) : 0;
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 secs = total % 60;
    if (hours > 0)
        return QString::number(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') +
               twoDigits(secs);
    return twoDigits(minutes) + QLatin1Char(':') + twoDigits(secs);
}

QString PlayerController::speedLabel(double rate) {
    QString text = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text + QLatin1Char('x');
}

QString PlayerController::trackLabel(const MediaTrack &track, int index, bool subtitle) {
    if (!track.title.isEmpty())
        return track.title;
    if (!track.language.isEmpty()) {
        // "eng" or "en" reads as "English"; a code no one knows stays as it came.
        const QLocale::Language language = QLocale::codeToLanguage(track.language, QLocale::AnyLanguageCode);
        return language == QLocale::AnyLanguage ? track.language : QLocale::languageToString(language);
    }
    return (subtitle ? QStringLiteral("Sub ") : QStringLiteral("Audio ")) + QString::number(index + 1);
}

QVariantList PlayerController::speeds() {
    QVariantList list;
    for (double s : kSpeeds)
        list.append(s);
    return list;
}

// --- derived values -------------------------------------------------------------------------------

double PlayerController::progress() const {
    const qint64 durationMs = qint64(m_duration * 1000);
    if (durationMs <= 0)
        return 0;
    if (m_isSeeking)
        return m_seekValue;
    return double(qint64(m_position * 1000)) / double(durationMs);
}

QList<std::pair<QByteArray, RecordList<TrackRow>::Field>> PlayerController::trackFields() {
    return {{"trackId", [](const TrackRow &row) { return QVariant(row.trackId); }},
            {"label", [](const TrackRow &row) { return QVariant(row.label); }},
            {"selected", [](const TrackRow &row) { return QVariant(row.selected); }}};
}

QList<TrackRow> PlayerController::trackRows(const QList<MediaTrack> &tracks, bool subtitle) {
    QList<TrackRow> rows;
    if (subtitle && !tracks.isEmpty()) {
        const bool none =
            std::none_of(tracks.begin(), tracks.end(), [](const MediaTrack &t) { return t.selected; });
        rows.append(TrackRow{0, AppStrings::translate(QStringLiteral("Off")), none});
    }
    for (int i = 0; i < tracks.size(); ++i)
        rows.append(TrackRow{tracks[i].id, trackLabel(tracks[i], i, subtitle), tracks[i].selected});
    return rows;
}

std::optional<int> PlayerController::preferredSubtitle(const QList<MediaTrack> &tracks,
                                                       const QString &choice) {
    if (choice.isEmpty())
        return std::nullopt;
    if (choice == u"off")
        return 0;
    // "en" and "eng" name one language; a code no one knows must match as written.
    const QLocale::Language wanted = QLocale::codeToLanguage(choice, QLocale::AnyLanguageCode);
    for (const MediaTrack &track : tracks) {
        const bool same = wanted != QLocale::AnyLanguage
                              ? QLocale::codeToLanguage(track.language, QLocale::AnyLanguageCode) == wanted
                              : track.language == choice;
        if (same)
            return track.id;
    }
    return 0; // none in that language: off, rather than another language
}

// --- arguments and lifecycle ----------------------------------------------------------------------

// The route's own reading, so the player and the router never disagree about an argument.
RouteArguments PlayerController::parse(const QVariantMap &args) {
    return AppRouter::readArguments(QStringLiteral("/player"), args).value_or(RouteArguments());
}

void PlayerController::readArguments(const QVariantMap &args) {
    m_routeArgs = args;
    RouteArguments read = parse(args);
    m_url = read.url;
    m_title = read.title;
    m_backRoute = read.backRoute;
    m_onNext = read.onNext;
    m_onPrevious = read.onPrevious;
    m_knownDuration = read.durationSeconds;
    m_duration = m_knownDuration;
    m_live = read.live;
}

void PlayerController::setRouteArgs(const QVariantMap &args) {
    const QString previousUrl = m_url;
    const bool sameUrl = parse(args).url == previousUrl;
    if (m_opened && sameUrl)
        return; // the same address changes nothing
    if (m_opened && m_shown) {
        // The address being left keeps how far it got, as at closing.
        saveCurrentPosition();
    }
    readArguments(args);
    if (m_opened && m_shown)
        changeAddress();
    emit changed();
}

void PlayerController::changeAddress() {
    emit stopRequested();
    m_fallback.reset(AddressFallback::variantsOf(m_url));
    m_hasError = false;
    m_isBuffering = true;
    m_connection->reset();
    m_position = 0;
    m_duration = m_knownDuration;
    m_ended = false;
    m_nextCancelled = false;
    m_nextCountdown = -1;
    // The new address resumes from its own saved position, never from the previous address's.
    armResume();
    loadStream();
}

void PlayerController::open() {
    if (m_opened || m_closed)
        return;
    m_opened = true;
    m_shown = true;
    m_fallback.reset(AddressFallback::variantsOf(m_url));
    loadStream();
    m_overlay->resetHideTimer();
    initWatchPosition();
}

void PlayerController::close() {
    if (m_closed)
        return;
    m_closed = true;
    m_overlay->stop();
    m_connection->stop();
    m_saveTimer.stop();
    // Still counts as shown, so the closing save is made.
    saveCurrentPosition();
    m_shown = false;
    m_forwardRippleTimer.stop();
    m_backwardRippleTimer.stop();
    m_spaceTimer.stop();
    m_link.release();
}

void PlayerController::loadStream() {
    if (!m_fallback.hasCurrent())
        return;
    m_subtitleChoiceApplied = false;
    m_hasError = false;
    m_isBuffering = true;
    emit changed();
    emit openRequested(m_fallback.current());
}

// --- watch position -------------------------------------------------------------------------------

void PlayerController::initWatchPosition() {
    armResume();
    m_saveTimer.start();
}

void PlayerController::armResume() {
    m_resumeSeconds.reset();
    if (!m_services.positions)
        return;
    const std::optional<int> saved = m_services.positions->getPosition(m_url);
    if (saved && *saved > kResumeAfterSeconds)
        m_resumeSeconds = saved;
}

void PlayerController::saveCurrentPosition() {
    WatchPositionStore *store = m_services.positions;
    if (!store)
        return;
    const int p = int(m_position);
    if (p < kMinSavedSeconds || m_ended)
        return;
    const int d = int(m_duration);
    try {
        if (d > 0 && p > d * kWatchedShare) {
            store->removePosition(m_url); // watched to the end
            return;
        }
        if (m_shown && !m_url.isEmpty())
            store->savePosition(m_url, p, d);
    } catch (const std::exception &error) {
        qCWarning(lcPlayer).noquote()
            << "PlayerController saveCurrentPosition error:" << Redaction::redact(error.what());
    }
}

// --- engine events --------------------------------------------------------------------------------

void PlayerController::applyPlaying(bool playing) {
    if (!m_shown || m_isPlaying == playing)
        return;
    m_connection->setPlaying(playing);
    m_isPlaying = playing;
    emit changed();
    // Controls shown while paused start their countdown again once playback runs.
    if (playing)
        m_overlay->resumeHideTimer();
}

void PlayerController::applyBuffering(bool buffering) {
    if (!m_shown)
        return;
    m_connection->setBuffering(buffering);
    if (m_isBuffering == buffering)
        return;
    m_isBuffering = buffering;
    emit changed();
}

void PlayerController::applyPosition(double seconds) {
    if (!m_shown)
        return;
    m_connection->positionChanged();
    if (m_isSeeking || m_ended || m_position == seconds)
        return;
    m_position = seconds;
    updateNextCountdown();
    emit changed();
}

bool PlayerController::autoplaysNext() const {
    return hasNext() && !m_nextCancelled && !m_live &&
           (!m_services.settings || m_services.settings->nextEpisode() != u"off");
}

void PlayerController::updateNextCountdown() {
    const double left = m_duration - m_position;
    m_nextCountdown = autoplaysNext() && m_duration > 0 && left <= kNextAnnounceSeconds && left > 0
                          ? int(std::ceil(left))
                          : -1;
}

void PlayerController::cancelNextEpisode() {
    m_nextCancelled = true;
    updateNextCountdown();
    emit changed();
}

void PlayerController::applyDuration(double seconds) {
    if (!m_shown)
        return;
    // At its end the engine forgets the length: the bar stays full, the length as it was.
    if (m_ended && seconds <= 0)
        return;
    const double shown = seconds > 0 ? seconds : m_knownDuration;
    if (m_duration != shown) {
        m_duration = shown;
        emit changed();
    }
    // Restored once per address: a recording whose length is refined while it plays would
    // otherwise be pulled back to the saved position on every refinement.
    const int whole = int(seconds);
    if (m_resumeSeconds && whole > 0 && whole > *m_resumeSeconds) {
        const int target = *m_resumeSeconds;
        m_resumeSeconds.reset();
        emit seekRequested(target);
    }
}

void PlayerController::applyVolume(int volume) {
    if (m_shown)
        m_overlay->applyVolume(volume);
}

void PlayerController::applyTracks(const QList<MediaTrack> &audio, const QList<MediaTrack> &subtitles) {
    if (!m_shown)
        return;
    // Unchanged lists keep their rows, so an open panel is not rebuilt under the pointer.
    if (QList<TrackRow> rows = trackRows(audio, false); rows != audioTrackRows())
        m_audioRows.reset(std::move(rows));
    if (QList<TrackRow> rows = trackRows(subtitles, true); rows != subtitleTrackRows())
        m_subtitleRows.reset(std::move(rows));
    m_subtitleTracks = subtitles;
    // The engine keeps the last title's track number; the user's choice decides for each title.
    if (!m_subtitleChoiceApplied && !subtitles.isEmpty() && m_services.settings) {
        m_subtitleChoiceApplied = true;
        if (const std::optional<int> id =
                preferredSubtitle(subtitles, m_services.settings->subtitleLanguage())) {
            const auto shown = std::find_if(subtitles.begin(), subtitles.end(),
                                            [](const MediaTrack &t) { return t.selected; });
            if ((shown == subtitles.end() ? 0 : shown->id) != *id)
                emit subtitleTrackRequested(*id);
        }
    }
}

void PlayerController::applyError(const QString &message, bool networkFailure) {
    if (!m_shown || m_connection->takeFailure(networkFailure))
        return;
    // A failing variant is not reported: the next one is tried at once.
    qCDebug(lcPlayer).noquote() << "PlayerController: variant" << m_fallback.index()
                                << "failed:" << Redaction::redact(message);
    if (m_fallback.advance()) {
        loadStream();
        return;
    }
    m_connection->setUnreachable(networkFailure);
    m_hasError = true;
    m_isBuffering = false;
    emit changed();
}

void PlayerController::applyEnded() {
    // While reconnecting, an end is the lost connection's, not the stream's.
    if (!m_shown || m_ended || m_connection->isReconnecting())
        return;
    // A live channel has no end: one that ends has lost its server.
    if (m_live) {
        m_connection->lost();
        if (m_connection->isReconnecting())
            return;
    }
    m_ended = true;
    m_isPlaying = false;
    m_isBuffering = false;
    if (m_duration > 0)
        m_position = m_duration;
    if (WatchPositionStore *store = m_services.positions) {
        try {
            store->removePosition(m_url);
        } catch (const std::exception &error) {
            qCWarning(lcPlayer).noquote()
                << "PlayerController removePosition error:" << Redaction::redact(error.what());
        }
    }
    if (autoplaysNext()) {
        m_nextCountdown = -1;
        next(); // the next episode's route replaces this one
        return;
    }
    emit changed();
    m_overlay->resetHideTimer();
}

void PlayerController::restartAt(double seconds) {
    m_ended = false;
    m_position = 0;
    m_resumeSeconds.reset();
    // The seek waits for the reopened media's length, as a resume does.
    if (seconds >= 1)
        m_resumeSeconds = int(seconds);
    loadStream();
}

// --- controls -------------------------------------------------------------------------------------

void PlayerController::seekBackward() {
    if (m_live)
        return;
    const double target = std::max(0.0, m_position - kSeekStepSeconds);
    if (m_ended)
        restartAt(target);
    else
        emit seekRequested(target);
    m_showBackwardRipple = true;
    m_backwardRippleTimer.start();
    emit changed();
    m_overlay->resetHideTimer();
}

void PlayerController::seekForward() {
    if (m_live)
        return;
    double target = m_position + kSeekStepSeconds;
    // An unknown length (zero) is no bound: clamping to it would jump back to the start.
    if (m_duration > 0)
        target = std::min(target, m_duration);
    if (m_ended)
        return; // nothing lies beyond the end
    emit seekRequested(target);
    m_showForwardRipple = true;
    m_forwardRippleTimer.start();
    emit changed();
    m_overlay->resetHideTimer();
}

void PlayerController::togglePlayPause() {
    if (m_ended)
        restartAt(0);
    else
        emit playOrPauseRequested();
    emit pulseRequested();
    m_overlay->resetHideTimer();
}

void PlayerController::setSpeed(double rate) {
    if (m_live)
        return;
    emit rateRequested(rate);
    if (m_speed != rate) {
        m_speed = rate;
        emit changed();
    }
}

void PlayerController::startSpeedBoost() {
    if (m_speedBoost || m_live)
        return;
    m_speedBeforeBoost = m_speed;
    m_speedBoost = true;
    emit rateRequested(kBoostRate);
    emit changed();
}

void PlayerController::endSpeedBoost() {
    if (!m_speedBoost)
        return;
    emit rateRequested(m_speedBeforeBoost);
    m_speed = m_speedBeforeBoost;
    m_speedBoost = false;
    emit changed();
}

void PlayerController::progressDragStart(double value) {
    if (m_live)
        return;
    m_isSeeking = true;
    m_seekValue = std::clamp(value, 0.0, 1.0);
    emit changed();
}

void PlayerController::progressDragChange(double value) {
    m_seekValue = std::clamp(value, 0.0, 1.0);
    emit changed();
    m_overlay->resetHideTimer();
}

void PlayerController::progressDragEnd() {
    if (!m_isSeeking)
        return;
    const qint64 targetMs = qint64(m_seekValue * m_duration * 1000);
    if (m_ended)
        restartAt(targetMs / 1000.0);
    else
        emit seekRequested(targetMs / 1000.0);
    m_isSeeking = false;
    emit changed();
}

void PlayerController::toggleFullScreen() {
    emit fullScreenToggleRequested();
    m_overlay->resetHideTimer();
}

void PlayerController::toggleSettings() {
    m_showSettings = !m_showSettings;
    if (m_showSettings)
        m_trackCursor = selectedTrackRow();
    emit changed();
    m_overlay->resetHideTimer();
}

void PlayerController::chooseAudioTrack(int id) {
    emit audioTrackRequested(id);
    m_showSettings = false;
    emit changed();
}

void PlayerController::chooseSubtitleTrack(int id) {
    emit subtitleTrackRequested(id);
    if (m_services.settings) {
        const auto chosen = std::find_if(m_subtitleTracks.begin(), m_subtitleTracks.end(),
                                         [id](const MediaTrack &t) { return t.id == id; });
        if (id <= 0)
            m_services.settings->setSubtitleLanguage(QStringLiteral("off"));
        else if (chosen != m_subtitleTracks.end() && !chosen->language.isEmpty())
            m_services.settings->setSubtitleLanguage(chosen->language);
    }
    m_showSettings = false;
    emit changed();
}

void PlayerController::callAction(const QJSValue &action) {
    if (!action.isCallable())
        return;
    QJSValue copy = action;
    const QJSValue result = copy.call();
    if (result.isError())
        qCWarning(lcPlayer).noquote() << "PlayerController action error:" << result.toString();
}

void PlayerController::next() {
    callAction(m_onNext);
}

void PlayerController::previous() {
    callAction(m_onPrevious);
}

void PlayerController::goBack() {
    AppRouter *router = m_services.router;
    if (!router)
        return;
    router->closeOr(m_backRoute);
}

void PlayerController::retry() {
    m_connection->reset();
    m_fallback.restart();
    loadStream();
}

void PlayerController::systemBack() {
    if (m_overlay->isLocked())
        return;
    goBack();
}

// --- keyboard -------------------------------------------------------------------------------------

bool PlayerController::handleKeyPress(int key, bool autoRepeat) {
    if (!autoRepeat && m_overlay->sharedKey(key))
        return true;
    if (m_overlay->isLocked())
        return true;
    if (m_showSettings && trackPanelKey(key))
        return true;
    if (m_overlay->volumeKey(key))
        return true;
    switch (key) {
    case Qt::Key_T:
        if (!autoRepeat)
            toggleSettings();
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
        if (m_nextCountdown >= 0)
            cancelNextEpisode();
        else if (!closeInner())
            systemBack();
        return true;
    default:
        return false;
    }
}

bool PlayerController::trackPanelKey(int key) {
    const int rows = int(m_audioRows.records().size() + m_subtitleRows.records().size());
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (rows > 0)
            m_trackCursor = std::clamp(m_trackCursor + (key == Qt::Key_Down ? 1 : -1), 0, rows - 1);
        emit changed();
        m_overlay->resetHideTimer();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const qsizetype audio = m_audioRows.records().size();
        if (m_trackCursor < audio)
            chooseAudioTrack(m_audioRows.records().at(m_trackCursor).trackId);
        else if (m_trackCursor < rows)
            chooseSubtitleTrack(m_subtitleRows.records().at(m_trackCursor - audio).trackId);
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true; // no seeking behind the panel
    default:
        return false;
    }
}

int PlayerController::selectedTrackRow() const {
    const QList<TrackRow> &audio = m_audioRows.records();
    const QList<TrackRow> &subtitles = m_subtitleRows.records();
    const auto selected = [](const TrackRow &row) { return row.selected; };
    const auto subtitle = std::find_if(subtitles.begin(), subtitles.end(), selected);
    if (subtitle != subtitles.end())
        return int(audio.size() + (subtitle - subtitles.begin()));
    const auto playing = std::find_if(audio.begin(), audio.end(), selected);
    return playing != audio.end() ? int(playing - audio.begin()) : 0;
}

void PlayerController::stepSpeed(int direction) {
    if (m_live)
        return;
    const auto at = std::find(kSpeeds.begin(), kSpeeds.end(), m_speed);
    const qsizetype index = at == kSpeeds.end() ? kSpeeds.indexOf(1.0) : at - kSpeeds.begin();
    const qsizetype to = std::clamp<qsizetype>(index + direction, 0, kSpeeds.size() - 1);
    setSpeed(kSpeeds.at(to));
    m_overlay->resetHideTimer();
}

bool PlayerController::closeInner() {
    if (!m_showSettings)
        return false;
    toggleSettings();
    return true;
}

bool PlayerController::handleKeyRelease(int key, bool autoRepeat) {
    if (key != Qt::Key_Space || autoRepeat)
        return false;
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
