/*
 * Keeps the player screen's timeline, speed and episode state, and turns gestures into engine
 * work. Positions, ends and openings arrive through the session, while length and tracks come
 * straight from the engine; play, pause and seek go back through the session. m_shown opens the
 * gate for engine events and saves, so it is set before the session opens and cleared only after
 * the closing save. m_ended changes what the controls do: play or a seek back must first open the
 * address again, and the resume is then held by m_watch until applyDuration() learns the new
 * length.
 */
#include "presentation/player/player_controller.h"

#include "core/utils/log_categories.h"
#include "data/local/app_settings.h"
#include "presentation/navigation/app_router.h"
#include "presentation/shared/controller_services.h"

#include <algorithm>
#include <cmath>
#include <optional>

PlayerController::PlayerController(QObject *parent)
    : PlayerController(ControllerServices<PlayerController>::get(), parent) {
    MediaPlayerEngine::Options options;
    options.title = QStringLiteral("Velomar TV");
    attachEngine(new MediaPlayerEngine(options, this));
}

PlayerController::PlayerController(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_session(new StreamSession(this))
    // The picture starts at full brightness: dimming it is the brightness drag's alone.
    , m_overlay(new PlaybackOverlay({.hideDelayMs = kHideControlsMs}, this))
    , m_tracks(new TrackChoice(services.settings, this))
    , m_watch(new WatchPosition(services.positions, this)) {
    connect(m_session, &StreamSession::changed, this, &PlayerController::changed);
    // The session sends opening before the request to the engine, so the resume point is in place
    // when the reopened media reports its length. opening(false) also comes for each further
    // address tried after a failure.
    connect(m_session, &StreamSession::opening, this, [this](bool reconnection) {
        if (reconnection) // opened again where it stopped, as a resume
            m_watch->resumeAt(m_position);
        else
            m_tracks->newTitle();
    });
    connect(m_session, &StreamSession::playingChanged, this, [this](bool playing) {
        // Controls shown while paused start their countdown again once playback runs.
        if (playing && m_shown)
            m_overlay->resumeHideTimer();
    });
    connect(m_session, &StreamSession::positionChanged, this, &PlayerController::applyPosition);
    connect(m_session, &StreamSession::ended, this, &PlayerController::applyEnded);
    connect(m_session, &StreamSession::volumeChanged, m_overlay, &PlaybackOverlay::applyVolume);
    connect(m_overlay, &PlaybackOverlay::volumeRequested, m_session, &StreamSession::setVolume);
    connect(m_tracks, &TrackChoice::changed, this, &PlayerController::changed);
    connect(m_tracks, &TrackChoice::touched, m_overlay, &PlaybackOverlay::resetHideTimer);
    connect(m_watch, &WatchPosition::saveDue, this, &PlayerController::saveCurrentPosition);
    m_overlay->setHideCondition(
        [this] { return m_shown && m_session->isPlaying() && !m_isSeeking && !m_tracks->isOpen(); });
    // Subtitles rise above the seek bar and times while the controls show.
    connect(m_overlay, &PlaybackOverlay::changed, this, [this] {
        const int position = m_overlay->showControls() ? kSubtitlesOverControls : 100;
        // The last value sent is kept, so an overlay change that leaves the controls as they were
        // sends nothing to the engine.
        if (position != m_subtitlePosition) {
            m_subtitlePosition = position;
            emit subtitlePositionRequested(position);
        }
    });

    for (QTimer *ripple : {&m_forwardRippleTimer, &m_backwardRippleTimer}) {
        ripple->setSingleShot(true);
        ripple->setInterval(kRippleMs);
    }
    connect(&m_forwardRippleTimer, &QTimer::timeout, this, [this] {
        // The exchange clears the flag and tells whether it was set, so changed() is emitted only
        // when a ripple really disappears.
        if (m_shown && std::exchange(m_showForwardRipple, false))
            emit changed();
    });
    connect(&m_backwardRippleTimer, &QTimer::timeout, this, [this] {
        if (m_shown && std::exchange(m_showBackwardRipple, false))
            emit changed();
    });

    m_spaceTimer.setSingleShot(true);
    m_spaceTimer.setInterval(kSpaceHoldMs);
    connect(&m_spaceTimer, &QTimer::timeout, this, [this] {
        // Both conditions are checked when the time is up, not when the key goes down: the key may
        // be released or the overlay locked within those 300 ms.
        if (m_spaceDown && !m_overlay->isLocked()) {
            m_spaceHoldActive = true;
            startSpeedBoost();
        }
    });
}

PlayerController::~PlayerController() {
    // The child objects still exist here, since QObject deletes them after this body, and close()
    // needs the overlay, the watch and the session.
    close();
}

void PlayerController::attachEngine(MediaPlayerEngine *engine) {
    if (!engine || m_session->engine())
        return;
    m_session->attachEngine(engine);
    // Handed to the session so that its close() cuts these connections together with its own.
    m_session->take(
        connect(engine, &MediaPlayerEngine::durationChanged, this, &PlayerController::applyDuration));
    m_session->take(connect(engine, &MediaPlayerEngine::tracksChanged, this,
                            [this](const QList<MediaTrack> &audio, const QList<MediaTrack> &subtitles) {
                                if (m_shown)
                                    m_tracks->apply(audio, subtitles);
                            }));
    connect(this, &PlayerController::rateRequested, engine, &MediaPlayerEngine::setRate);
    connect(m_tracks, &TrackChoice::audioRequested, engine, &MediaPlayerEngine::setAudioTrack);
    connect(m_tracks, &TrackChoice::subtitleRequested, engine, &MediaPlayerEngine::setSubtitleTrack);
    connect(this, &PlayerController::subtitlePositionRequested, engine,
            &MediaPlayerEngine::setSubtitlePosition);
}

double PlayerController::progress() const {
    // Counted in whole milliseconds, so a length below one millisecond is treated as unknown and
    // gives 0, even during a drag. At 30 of 120 seconds the result is 30000 / 120000 = 0.25.
    const qint64 durationMs = qint64(m_duration * 1000);
    if (durationMs <= 0)
        return 0;
    if (m_isSeeking)
        return m_seekValue;
    return double(qint64(m_position * 1000)) / double(durationMs);
}

// --- arguments and lifecycle ----------------------------------------------------------------------

// The route's own reading, so the player and the router never disagree about an argument.
RouteArguments PlayerController::parse(const QVariantMap &args) {
    // Arguments the router cannot read become a default RouteArguments, not an error.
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
    // The session needs this before the address opens, because its applyEnded() takes the end of a
    // live stream for a lost connection.
    m_session->setLive(m_live);
}

void PlayerController::setRouteArgs(const QVariantMap &args) {
    // Once opened, only a different address counts: a new title or new episode actions with the
    // same address are not taken in.
    const bool sameUrl = parse(args).url == m_url;
    if (m_opened && sameUrl)
        return; // the same address changes nothing
    if (m_opened && m_shown) {
        // The address being left keeps how far it got, as at closing.
        saveCurrentPosition();
    }
    // Must follow the save. Until this call m_url names the address being left; saving afterwards
    // would store the old position under the new address.
    readArguments(args);
    if (m_opened && m_shown)
        changeAddress();
    emit changed();
}

void PlayerController::changeAddress() {
    m_session->stop();
    m_position = 0;
    m_duration = m_knownDuration;
    // If this stayed set, applyPosition() would ignore the new address's reports and
    // saveCurrentPosition() would never save it.
    m_ended = false;
    m_nextCancelled = false;
    m_nextCountdown = -1;
    // The new address resumes from its own saved position, never from the previous address's.
    m_watch->arm(m_url);
    m_session->open(AddressFallback::variantsOf(m_url));
}

void PlayerController::open() {
    if (m_opened || m_closed)
        return;
    m_opened = true;
    // Set before the session opens, since its signals can arrive during that call and the handlers
    // ignore events while this is false.
    m_shown = true;
    m_session->open(AddressFallback::variantsOf(m_url));
    m_overlay->resetHideTimer();
    m_watch->arm(m_url);
}

void PlayerController::close() {
    if (m_closed)
        return;
    m_closed = true;
    m_overlay->stop();
    m_watch->stop();
    // Still counts as shown, so the closing save is made.
    saveCurrentPosition();
    m_shown = false;
    m_forwardRippleTimer.stop();
    m_backwardRippleTimer.stop();
    m_spaceTimer.stop();
    m_session->close();
}

void PlayerController::saveCurrentPosition() {
    // After the end m_position equals the length and the saved entry has been forgotten; saving
    // now would bring it back.
    if (m_shown && !m_ended)
        m_watch->save(m_url, m_position, m_duration);
}

// --- engine events --------------------------------------------------------------------------------

void PlayerController::applyPosition(double seconds) {
    // During a drag the reports are dropped, so the position stays where it was when the drag
    // began. After the end a late report must not move the position off the full length.
    if (!m_shown || m_isSeeking || m_ended || m_position == seconds)
        return;
    m_position = seconds;
    updateNextCountdown();
    emit changed();
}

bool PlayerController::autoplaysNext() const {
    // Without settings the next episode does play; with them, the value "off" prevents it.
    return hasNext() && !m_nextCancelled && !m_live &&
           (!m_services.settings || m_services.settings->nextEpisode() != u"off");
}

void PlayerController::updateNextCountdown() {
    const double left = m_duration - m_position;
    // Rounded up, so the count never shows 0. With a length of 1200 seconds, position 1189.9
    // leaves 10.1 and gives -1, 1190.5 leaves 9.5 and gives 10, and 1199.2 gives 1.
    m_nextCountdown = autoplaysNext() && m_duration > 0 && left <= kNextAnnounceSeconds && left > 0
                          ? int(std::ceil(left))
                          : -1;
}

void PlayerController::cancelNextEpisode() {
    // Stays set until the address changes, so applyEnded() also sees it and does not start the
    // next episode.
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
    // A reported length of zero falls back to the caller's: with 1500 known and 0 reported, 1500
    // is shown.
    const double shown = seconds > 0 ? seconds : m_knownDuration;
    if (m_duration != shown) {
        m_duration = shown;
        emit changed();
    }
    // Asked on every accepted report, even when the shown length did not change: reopened media
    // usually has the same length as before, and its resume would otherwise never be taken. It
    // gets the stream's own length, not the caller's fallback.
    if (const std::optional<int> target = m_watch->takeResume(int(seconds)))
        m_session->seek(*target);
}

void PlayerController::applyEnded() {
    if (!m_shown || m_ended)
        return;
    // Set before next() runs. The action may come back through setRouteArgs(), which saves the
    // address being left, and this flag keeps that save from restoring the entry forgotten below.
    m_ended = true;
    if (m_duration > 0)
        m_position = m_duration;
    m_watch->forget(m_url);
    if (autoplaysNext()) {
        m_nextCountdown = -1;
        next(); // the next episode's route replaces this one
        return;
    }
    emit changed();
    m_overlay->resetHideTimer();
}

void PlayerController::restartAt(double seconds) {
    // Cleared before reopening, so that the reopened media's positions are accepted again.
    m_ended = false;
    m_position = 0;
    // The seek waits for the reopened media's length, as a resume does.
    m_watch->resumeAt(seconds);
    m_session->reopen();
}

// --- controls -------------------------------------------------------------------------------------

void PlayerController::seekBackward() {
    if (m_live)
        return;
    // Stops at the start: from 4 seconds the target is 0. After the end m_position is the full
    // length, so in a title of 1200 seconds one step back reopens it at 1190.
    const double target = std::max(0.0, m_position - kSeekStepSeconds);
    if (m_ended)
        restartAt(target);
    else
        m_session->seek(target);
    flash(false);
}

void PlayerController::seekForward() {
    if (m_live)
        return;
    // At 1195 of 1200 seconds the target becomes 1200, not 1205.
    double target = m_position + kSeekStepSeconds;
    // An unknown length (zero) is no bound: clamping to it would jump back to the start.
    if (m_duration > 0)
        target = std::min(target, m_duration);
    if (m_ended)
        return; // nothing lies beyond the end
    m_session->seek(target);
    flash(true);
}

// Starting a running timer restarts it, so repeated presses keep the ripple until kRippleMs after
// the last one.
void PlayerController::flash(bool forward) {
    (forward ? m_showForwardRipple : m_showBackwardRipple) = true;
    (forward ? m_forwardRippleTimer : m_backwardRippleTimer).start();
    emit changed();
    m_overlay->resetHideTimer();
}

void PlayerController::togglePlayPause() {
    if (m_ended)
        restartAt(0);
    else
        m_session->playOrPause();
    emit pulseRequested();
    m_overlay->resetHideTimer();
}

void PlayerController::setSpeed(double rate) {
    if (m_live)
        return;
    // Sent even when it equals m_speed, because during a boost the engine runs at a different rate
    // from the one m_speed holds.
    emit rateRequested(rate);
    if (m_speed != rate) {
        m_speed = rate;
        emit changed();
    }
}

void PlayerController::startSpeedBoost() {
    if (m_speedBoost || m_live)
        return;
    // m_speed itself keeps the chosen rate during the boost, so speedText() does not change. At
    // 1.5 the engine gets 2.0 now and 1.5 again in endSpeedBoost().
    m_speedBeforeBoost = m_speed;
    m_speedBoost = true;
    emit rateRequested(kBoostRate);
    emit changed();
}

void PlayerController::endSpeedBoost() {
    if (!m_speedBoost)
        return;
    emit rateRequested(m_speedBeforeBoost);
    // A speed set while the boost ran does not outlast it: the one from before comes back.
    m_speed = m_speedBeforeBoost;
    m_speedBoost = false;
    emit changed();
}

void PlayerController::progressDragStart(double value) {
    if (m_live)
        return;
    // From here until the drag ends, progress() follows m_seekValue, a fraction of the length from
    // 0 to 1, and applyPosition() ignores the engine.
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
    // progressDragStart() refuses live channels, so ending a drag there stops here and no seek is
    // sent.
    if (!m_isSeeking)
        return;
    // The fraction becomes a time cut to whole milliseconds: 0.25 of 120 seconds is 30000, sent as
    // 30.0 seconds.
    const qint64 targetMs = qint64(m_seekValue * m_duration * 1000);
    if (m_ended)
        restartAt(targetMs / 1000.0);
    else
        m_session->seek(targetMs / 1000.0);
    // Cleared only after the seek. restartAt() sets m_position to 0 and reopening emits changed(),
    // and the bar would jump to the start if progress() no longer returned the dragged value.
    m_isSeeking = false;
    emit changed();
}

void PlayerController::toggleFullScreen() {
    emit fullScreenToggleRequested();
    m_overlay->resetHideTimer();
}

void PlayerController::callAction(const QJSValue &action) {
    if (!action.isCallable())
        return;
    // The reference may be to m_onNext or m_onPrevious, and the action can replace both by setting
    // new route arguments. The copy keeps the function valid during its own call.
    QJSValue copy = action;
    const QJSValue result = copy.call();
    // A script exception comes back as an error value, so it is logged here and does not stop the
    // player.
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
    // Only the session's addresses start over; the position held here stays until the engine
    // reports a new one.
    m_session->retry();
}

void PlayerController::systemBack() {
    // The lock stops this path alone: goBack() does not look at it.
    if (m_overlay->isLocked())
        return;
    goBack();
}
