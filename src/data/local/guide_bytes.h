#pragma once

#include "data/local/input_wake_up.h"
#include "data/remote/http_client.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QMutex>

// The guide's bytes between the network and the cache's worker: the client writes them as they
// arrive (UI thread), the worker takes them in batches. Past `capacity` bytes held the sink is
// full and the download waits; taking bytes below half of it lets the download go on.
class GuideBytes : public BodySink {
    Q_OBJECT
public:
    enum class Input { Open, Finished, Abandoned };

    explicit GuideBytes(qsizetype capacity = 16 * 1024 * 1024);

    bool write(QByteArray bytes) override;
    bool full() const override;

    // Every byte has come, or the download failed and nothing of it may be kept. Either wakes the
    // worker; after abandon() the sink takes nothing and is never full.
    void finish() { end(Input::Finished); }
    void abandon() { end(Input::Abandoned); }

    Input input() const;
    // Ready when bytes have come or the input has ended since the last call.
    QFuture<void> whenMore();
    // For the worker: up to `max` bytes in the order they came (whole slices, at least one).
    QList<QByteArray> take(qsizetype max);
    qint64 received() const;

private:
    void end(Input input);

    const qsizetype m_capacity;
    mutable QMutex m_mutex;
    QList<QByteArray> m_slices;
    qsizetype m_held = 0;
    qint64 m_received = 0;
    mutable bool m_waitingForRoom = false;
    Input m_input = Input::Open;
    InputWakeUp m_wakeUp;
};
