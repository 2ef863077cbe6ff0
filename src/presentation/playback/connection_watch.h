#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Playback that stops advancing, for both players. Once an address has shown a position, a
// stream that should be playing but shows no new one for a while, or that is lost, is
// "reconnecting": its address is opened again every so often until a position comes back; after
// a bounded time the player is told to give up and show its error. Failures are also told apart:
// a provider that cannot be reached (refused, timed out) is not a channel that is unavailable.
class ConnectionWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a player controller")
    Q_PROPERTY(bool isReconnecting READ isReconnecting NOTIFY changed)
    // The last failure was the network's; the error shown says the provider cannot be reached.
    Q_PROPERTY(bool unreachable READ unreachable NOTIFY changed)

public:
    struct Timing {
        int stallMs = 5000;   // no new position for this long while playing
        int retryMs = 3000;   // between two openings while reconnecting
        int giveUpMs = 30000; // reconnecting this long ends in the error
    };

    explicit ConnectionWatch(QObject *parent = nullptr);
    ConnectionWatch(Timing timing, QObject *parent);

    void setTiming(Timing timing);
    bool isReconnecting() const { return m_reconnecting; }
    bool unreachable() const { return m_unreachable; }

    // A new address, or the same one chosen again: nothing is watched until it shows a position.
    void reset();
    // Everything stops (the player closes or gives up on its own).
    void stop();

    // Engine facts, as the controller receives them. Positions count once the address has loaded
    // (its buffering ended): until then they may still be the previous address's.
    void positionChanged();
    void setBuffering(bool buffering);
    void setPlaying(bool playing); // false: paused by the user; a pause is no stall
    // The stream ended on its own although it should go on (a live stream).
    void lost();
    // A failure of the current address. True when the address had played (the failure starts a
    // reconnection) or a reconnection is on: the caller then neither tries another address nor
    // shows its error.
    bool takeFailure(bool networkFailure);
    // For the error the caller shows after its own failures.
    void setUnreachable(bool networkFailure);

signals:
    void changed();
    // Open the current address again.
    void reopenRequested();
    // Reconnecting lasted too long: show the error (unreachable() tells which).
    void gaveUp();

private:
    void startReconnecting();
    void reopen();
    void setReconnecting(bool on);

    Timing m_timing;
    bool m_loading = true; // since the last reset, until the buffering ends
    bool m_armed = false;  // a position was seen since then
    bool m_playing = false;
    bool m_reconnecting = false;
    bool m_unreachable = false;
    bool m_failureSeen = false; // while reconnecting
    QTimer m_stall;
    QTimer m_retry;
    QTimer m_giveUp;
};
