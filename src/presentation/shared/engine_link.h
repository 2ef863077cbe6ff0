#pragma once

#include "player/media_player_engine.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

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
