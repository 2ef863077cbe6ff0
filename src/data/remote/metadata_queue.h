#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

#include <QCoro/QCoroTask>

// The turns of the metadata requests: at most `maxInFlight` at once, the newest waiting one first
// (the cards the user looks at now). A request whose askers are all gone when its turn comes is
// dropped unsent; a refusal with a Retry-After holds every request back that long. UI thread only.
class MetadataQueue : public QObject {
    Q_OBJECT
public:
    // Who still wants a request sent: the views that asked (a lookup shared by several views has
    // several), or anybody at all for calls made without a requester. `priority` grows with each
    // new asker, so a title the user just scrolled back to goes to the front of the queue.
    struct Interest {
        bool always = false;
        QList<QPointer<QObject>> requesters;
        quint64 priority = 0;

        void add(const QPointer<QObject> &requester, quint64 sequence);
        bool wanted() const;
    };

    explicit MetadataQueue(int maxInFlight, QObject *parent = nullptr);
    // Every request still waiting is told it will not be sent.
    ~MetadataQueue() override;

    // A number above every one handed out before: the priority of a new asker.
    quint64 nextSequence() { return ++m_sequence; }
    // Ends true when the request may go (done() follows once it has ended), false when nobody
    // wants it any more or the queue has gone.
    QCoro::Task<bool> turn(std::shared_ptr<Interest> interest);
    void done();
    // The server asked for a pause: nothing is sent for `seconds`.
    void backOff(int seconds);

    int inFlight() const { return m_inFlight; }
    int waiting() const { return int(m_waiting.size()); }

signals:
    void changed(); // inFlight or waiting changed

private:
    class Ticket;

    void pump();

    int m_maxInFlight;
    int m_inFlight = 0;
    QList<QPointer<Ticket>> m_waiting;
    quint64 m_sequence = 0;
    qint64 m_pausedUntilMs = 0; // monotonic clock; 0: not backing off
};
