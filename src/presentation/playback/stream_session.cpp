/*
 * Carries one stream from a list of addresses to an engine and turns the engine's reports into
 * session state. Reports enter through the apply methods, which hand them to the connection watch
 * first, so a failure or an end during a reconnection does not move on to another address.
 * Requests leave as signals, with m_fallback supplying the current address. An engine has to be
 * attached before open() for the request to reach it. m_closed is final: once it is set, later
 * calls and reports do nothing.
 */
#include "presentation/playback/stream_session.h"

#include "core/utils/log_categories.h"
#include "core/utils/redaction.h"

StreamSession::StreamSession(QObject *parent)
    : QObject(parent)
    , m_connection(new ConnectionWatch(this)) {
    // This does not go through openCurrent(): listeners must see opening(true), sent before the
    // request so that they can prepare a resume, and the same address is used again.
    connect(m_connection, &ConnectionWatch::reopenRequested, this, [this] {
        if (m_closed || !m_fallback.hasCurrent())
            return;
        emit opening(true);
        emit openRequested(m_fallback.current());
    });
    connect(m_connection, &ConnectionWatch::gaveUp, this, [this] {
        m_isOpen = false;
        emit stopRequested();
        fail();
    });
}

StreamSession::~StreamSession() {
    close();
}

void StreamSession::attachEngine(MediaPlayerEngine *engine) {
    if (!engine || m_engine || m_closed)
        return;
    m_engine = engine;
    // The subscriptions are kept, so that closing cancels each one.
    m_in << connect(engine, &MediaPlayerEngine::playingChanged, this, &StreamSession::applyPlaying)
         << connect(engine, &MediaPlayerEngine::bufferingChanged, this, &StreamSession::applyBuffering)
         << connect(engine, &MediaPlayerEngine::positionChanged, this, &StreamSession::applyPosition)
         << connect(engine, &MediaPlayerEngine::volumeChanged, this, &StreamSession::applyVolume)
         << connect(engine, &MediaPlayerEngine::errorOccurred, this, &StreamSession::applyError)
         << connect(engine, &MediaPlayerEngine::ended, this, &StreamSession::applyEnded);
    // These outgoing connections are not kept in m_in, so close() leaves them in place. The
    // m_closed checks in the public methods keep requests from a disposed engine.
    connect(this, &StreamSession::openRequested, engine, &MediaPlayerEngine::open);
    connect(this, &StreamSession::stopRequested, engine, &MediaPlayerEngine::stop);
    connect(this, &StreamSession::seekRequested, engine, &MediaPlayerEngine::seek);
    connect(this, &StreamSession::playRequested, engine, &MediaPlayerEngine::play);
    connect(this, &StreamSession::pauseRequested, engine, &MediaPlayerEngine::pause);
    connect(this, &StreamSession::playOrPauseRequested, engine, &MediaPlayerEngine::playOrPause);
    connect(this, &StreamSession::volumeRequested, engine, &MediaPlayerEngine::setVolume);
    emit changed();
}

void StreamSession::open(const QStringList &addresses) {
    if (m_closed)
        return;
    m_connection->reset();
    if (addresses.isEmpty()) {
        fail();
        return;
    }
    m_fallback.reset(addresses);
    openCurrent();
}

void StreamSession::retry() {
    if (m_closed)
        return;
    m_connection->reset();
    m_fallback.restart();
    openCurrent();
}

// Neither the watch nor the fallback is reset, so the address that last played opens again, not
// the first in the list.
void StreamSession::reopen() {
    if (!m_closed)
        openCurrent();
}

void StreamSession::openCurrent() {
    if (!m_fallback.hasCurrent())
        return;
    const QString url = m_fallback.current();
    m_formatLabel = AddressFallback::formatOf(url);
    m_hasError = false;
    // Buffering counts from the request on, so a first bufferingChanged(true) from the engine
    // finds nothing to change.
    m_isBuffering = true;
    m_isOpen = true;
    emit changed();
    emit opening(false);
    emit openRequested(url);
}

void StreamSession::fail() {
    m_hasError = true;
    m_isBuffering = false;
    emit changed();
}

void StreamSession::stop() {
    if (m_closed)
        return;
    m_isOpen = false;
    // playingChanged is not emitted here, and applyPlaying() drops the engine's matching report,
    // so a listener learns of this stop from changed().
    m_isPlaying = false;
    emit stopRequested();
    emit changed();
}

void StreamSession::close() {
    if (m_closed)
        return;
    // Set before the engine is stopped, so a report raised by the stop itself is already ignored.
    m_closed = true;
    m_connection->stop();
    for (const auto &connection : std::as_const(m_in))
        disconnect(connection);
    m_in.clear();
    // The QPointer is null when the engine was destroyed before the session.
    if (m_engine) {
        m_engine->stop();
        m_engine->dispose();
    }
}

void StreamSession::play() {
    if (!m_closed)
        emit playRequested();
}

void StreamSession::pause() {
    if (!m_closed)
        emit pauseRequested();
}

void StreamSession::playOrPause() {
    if (!m_closed)
        emit playOrPauseRequested();
}

void StreamSession::seek(double seconds) {
    if (!m_closed)
        emit seekRequested(seconds);
}

void StreamSession::setVolume(int volume) {
    if (!m_closed)
        emit volumeRequested(volume);
}

void StreamSession::applyPlaying(bool playing) {
    if (m_closed)
        return;
    // The watch hears repeated reports too; only the session's own signals wait for a real change.
    m_connection->setPlaying(playing);
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    emit changed();
    emit playingChanged(playing);
}

void StreamSession::applyBuffering(bool buffering) {
    if (m_closed)
        return;
    m_connection->setBuffering(buffering);
    if (m_isBuffering == buffering)
        return;
    m_isBuffering = buffering;
    emit changed();
}

void StreamSession::applyPosition(double seconds) {
    if (m_closed)
        return;
    m_connection->positionChanged();
    emit positionChanged(seconds);
}

void StreamSession::applyVolume(int volume) {
    if (!m_closed)
        emit volumeChanged(volume);
}

void StreamSession::applyError(const QString &message, bool networkFailure) {
    if (m_closed || m_connection->takeFailure(networkFailure))
        return;
    // A failing address is not reported: the next one is tried at once.
    qCDebug(lcPlayer).noquote() << "StreamSession: address" << m_fallback.index()
                                << "failed:" << Redaction::redact(message);
    // With three addresses, a failure at index 0 opens index 1; a failure at index 2 leaves
    // nothing to advance to and ends in fail().
    if (m_fallback.advance()) {
        openCurrent();
        return;
    }
    // Set before fail(), whose changed() makes listeners read the state again.
    m_connection->setUnreachable(networkFailure);
    fail();
}

void StreamSession::applyEnded() {
    // While reconnecting, an end is the lost connection's, not the stream's.
    if (m_closed || m_connection->isReconnecting())
        return;
    if (m_live) {
        m_connection->lost();
        // Asked again because lost() may not have started a reconnection; the end is then reported
        // like any other.
        if (m_connection->isReconnecting())
            return;
    }
    m_isPlaying = false;
    m_isBuffering = false;
    emit changed();
    emit ended();
}
