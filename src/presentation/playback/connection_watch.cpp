/*
 * Turns position, buffering and play reports into a reconnection cycle run by three timers. The
 * first position after loading arms the watch; from then on a stall, lost() or takeFailure()
 * starts reconnecting, which requests an opening at once and again at every m_retry tick. A
 * position that comes after loading while playing ends the cycle; otherwise m_giveUp does.
 */
#include "presentation/playback/connection_watch.h"

ConnectionWatch::ConnectionWatch(QObject *parent)
    : ConnectionWatch(Timing{}, parent) {}

ConnectionWatch::ConnectionWatch(Timing timing, QObject *parent)
    : QObject(parent) {
    setTiming(timing);
    m_stall.setSingleShot(true);
    connect(&m_stall, &QTimer::timeout, this, &ConnectionWatch::startReconnecting);
    connect(&m_retry, &QTimer::timeout, this, &ConnectionWatch::reopen);
    m_giveUp.setSingleShot(true);
    connect(&m_giveUp, &QTimer::timeout, this, [this] {
        // Comes before gaveUp(), so a handler that calls reset() for another address does not have
        // that undone here.
        stop();
        // Openings that neither failed nor played mean a provider that no longer answers.
        if (!m_failureSeen)
            setUnreachable(true);
        emit gaveUp();
    });
}

void ConnectionWatch::setTiming(Timing timing) {
    m_timing = timing;
    m_stall.setInterval(timing.stallMs);
    m_retry.setInterval(timing.retryMs);
    m_giveUp.setInterval(timing.giveUpMs);
}

void ConnectionWatch::reset() {
    stop();
    m_loading = true;
    if (m_unreachable) {
        m_unreachable = false;
        emit changed();
    }
}

void ConnectionWatch::stop() {
    m_armed = false;
    m_stall.stop();
    m_retry.stop();
    m_giveUp.stop();
    setReconnecting(false);
}

void ConnectionWatch::setBuffering(bool buffering) {
    // Buffering that starts again in mid-play does not set m_loading, so later positions still
    // count.
    if (!buffering)
        m_loading = false;
}

void ConnectionWatch::positionChanged() {
    if (m_loading)
        return;
    // A failed opening also ends its loading and resets the position; only playback recovers.
    if (m_reconnecting && !m_playing)
        return;
    m_armed = true;
    if (m_reconnecting) {
        m_retry.stop();
        m_giveUp.stop();
        // Needs no signal of its own: setReconnecting(false) emits changed() just below.
        m_unreachable = false;
        setReconnecting(false);
    }
    // Each position restarts the countdown, so it runs out after stallMs without one.
    if (m_playing)
        m_stall.start();
}

void ConnectionWatch::setPlaying(bool playing) {
    m_playing = playing;
    if (m_reconnecting)
        return;
    if (playing && m_armed)
        m_stall.start();
    else
        m_stall.stop();
}

void ConnectionWatch::lost() {
    if (m_armed && !m_reconnecting)
        startReconnecting();
}

bool ConnectionWatch::takeFailure(bool networkFailure) {
    if (!m_armed && !m_reconnecting)
        return false;
    // An address that played and then failed has lost its connection: it is opened again.
    if (!m_reconnecting)
        startReconnecting();
    // Set after startReconnecting(), which clears it. It makes the give-up handler keep the cause
    // recorded here.
    m_failureSeen = true;
    if (m_unreachable != networkFailure) {
        m_unreachable = networkFailure;
        emit changed();
    }
    return true;
}

void ConnectionWatch::setUnreachable(bool networkFailure) {
    if (m_unreachable == networkFailure)
        return;
    m_unreachable = networkFailure;
    emit changed();
}

void ConnectionWatch::startReconnecting() {
    m_stall.stop();
    m_failureSeen = false;
    setReconnecting(true);
    // m_retry repeats: by default openings are requested at about 0, 3, 6 seconds and so on, until
    // m_giveUp at 30.
    m_retry.start();
    m_giveUp.start();
    reopen();
}

void ConnectionWatch::reopen() {
    // The opening's first positions are no recovery until it has loaded.
    m_loading = true;
    emit reopenRequested();
}

void ConnectionWatch::setReconnecting(bool on) {
    if (m_reconnecting == on)
        return;
    m_reconnecting = on;
    emit changed();
}
