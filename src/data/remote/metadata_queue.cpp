#include "data/remote/metadata_queue.h"

#include "core/utils/log_categories.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <chrono>
#include <utility>

namespace {

qint64 monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

} // namespace

// A request waiting for its turn.
class MetadataQueue::Ticket : public QObject {
    Q_OBJECT
public:
    Ticket(std::shared_ptr<Interest> wanted, quint64 number)
        : interest(std::move(wanted))
        , sequence(number) {}
    quint64 priority() const { return qMax(sequence, interest->priority); }

    std::shared_ptr<Interest> interest;
    quint64 sequence;

signals:
    void decided(bool send);
};

void MetadataQueue::Interest::add(const QPointer<QObject> &requester, quint64 sequence) {
    if (requester)
        requesters << requester;
    else
        always = true;
    priority = sequence;
}

bool MetadataQueue::Interest::wanted() const {
    if (always)
        return true;
    for (const QPointer<QObject> &r : requesters) {
        if (r)
            return true;
    }
    return false;
}

MetadataQueue::MetadataQueue(int maxInFlight, QObject *parent)
    : QObject(parent)
    , m_maxInFlight(qMax(1, maxInFlight)) {}

MetadataQueue::~MetadataQueue() {
    const auto waiting = std::exchange(m_waiting, {});
    for (const QPointer<Ticket> &ticket : waiting) {
        if (ticket)
            emit ticket->decided(false);
    }
}

QCoro::Task<bool> MetadataQueue::turn(std::shared_ptr<Interest> interest) {
    if (m_inFlight < m_maxInFlight && m_waiting.isEmpty() && monotonicMs() >= m_pausedUntilMs) {
        ++m_inFlight;
        emit changed();
        co_return true;
    }
    // Without a parent: the decision reaches this coroutine through a queued call on the ticket,
    // so only the coroutine may delete it (a ticket deleted before that call, with the queue or
    // otherwise, would never wake it). Nothing of the queue is touched after the wait.
    auto *ticket = new Ticket(std::move(interest), nextSequence());
    m_waiting.append(ticket);
    emit changed();
    const bool send = co_await qCoro(ticket, &Ticket::decided);
    ticket->deleteLater();
    co_return send;
}

void MetadataQueue::done() {
    --m_inFlight;
    emit changed();
    QMetaObject::invokeMethod(this, &MetadataQueue::pump, Qt::QueuedConnection);
}

void MetadataQueue::backOff(int seconds) {
    if (seconds <= 0)
        return;
    m_pausedUntilMs = qMax(m_pausedUntilMs, monotonicMs() + qint64(seconds) * 1000);
    qCInfo(lcMetadata) << "metadata requests wait" << seconds << "s, as the proxy asked";
    QTimer::singleShot(std::chrono::milliseconds(m_pausedUntilMs - monotonicMs()), this,
                       &MetadataQueue::pump);
}

void MetadataQueue::pump() {
    // Drop first what nobody shows any more, so it does not hold a place.
    QList<QPointer<Ticket>> dropped;
    for (qsizetype i = m_waiting.size() - 1; i >= 0; --i) {
        if (!m_waiting[i] || !m_waiting[i]->interest->wanted())
            dropped << m_waiting.takeAt(i);
    }
    while (m_inFlight < m_maxInFlight && !m_waiting.isEmpty() && monotonicMs() >= m_pausedUntilMs) {
        qsizetype best = 0;
        for (qsizetype i = 1; i < m_waiting.size(); ++i) {
            if (m_waiting[i]->priority() > m_waiting[best]->priority())
                best = i;
        }
        QPointer<Ticket> chosen = m_waiting.takeAt(best);
        ++m_inFlight;
        emit chosen->decided(true);
    }
    for (const QPointer<Ticket> &ticket : dropped) {
        if (ticket)
            emit ticket->decided(false);
    }
    emit changed();
}

#include "metadata_queue.moc"
