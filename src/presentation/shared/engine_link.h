#pragma once

#include "player/media_player_engine.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

// The wiring both players share between a controller and its engine: the engine's playing,
// buffering, volume and error events in (the connections are returned, so that closing can cancel
// them), and the controller's open, stop, seek and volume requests out. Each controller adds what
// only it has.
template <typename Controller>
QList<QMetaObject::Connection> linkEngine(MediaPlayerEngine *engine, Controller *controller) {
    QList<QMetaObject::Connection> in;
    in << QObject::connect(engine, &MediaPlayerEngine::playingChanged, controller, &Controller::applyPlaying)
       << QObject::connect(engine, &MediaPlayerEngine::bufferingChanged, controller,
                           &Controller::applyBuffering)
       << QObject::connect(engine, &MediaPlayerEngine::volumeChanged, controller, &Controller::applyVolume)
       << QObject::connect(engine, &MediaPlayerEngine::errorOccurred, controller, &Controller::applyError);
    QObject::connect(controller, &Controller::openRequested, engine, &MediaPlayerEngine::open);
    QObject::connect(controller, &Controller::stopRequested, engine, &MediaPlayerEngine::stop);
    QObject::connect(controller, &Controller::seekRequested, engine, &MediaPlayerEngine::seek);
    QObject::connect(controller, &Controller::volumeRequested, engine, &MediaPlayerEngine::setVolume);
    return in;
}

// A controller's engine and the engine events it takes in, for both players: linked once, and
// released when the screen closes.
class EngineLink {
public:
    MediaPlayerEngine *engine() const { return m_engine; }

    // Links the engine (linkEngine); false, and nothing done, when there is none or one is linked.
    template <typename Controller> bool attach(MediaPlayerEngine *engine, Controller *controller) {
        if (!engine || m_engine)
            return false;
        m_engine = engine;
        m_in = linkEngine(engine, controller);
        return true;
    }
    // An engine event only this controller takes in; cancelled with the others.
    void take(const QMetaObject::Connection &connection) { m_in << connection; }

    // Each subscription is cancelled, so nothing from the engine arrives after closing; then the
    // engine stops and lets its core go.
    void release() {
        for (const auto &connection : std::as_const(m_in))
            QObject::disconnect(connection);
        m_in.clear();
        if (m_engine) {
            m_engine->stop();
            m_engine->dispose();
        }
    }

private:
    QPointer<MediaPlayerEngine> m_engine;
    QList<QMetaObject::Connection> m_in;
};
