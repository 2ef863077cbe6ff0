/*
 * Slices are queued under m_mutex by one thread and leave in order on another. When full() answers
 * true it also notes that the writer waits, and take() or an abandoning end() later emits
 * drained() once to restart it. The input leaves Open a single time, and writes after that are
 * refused.
 */
#include "data/local/guide_bytes.h"

#include <utility>

GuideBytes::GuideBytes(qsizetype capacity)
    : m_capacity(capacity) {}

bool GuideBytes::write(QByteArray bytes) {
    const QMutexLocker lock(&m_mutex);
    if (m_input != Input::Open)
        return false;
    if (bytes.isEmpty())
        return true;
    m_held += bytes.size();
    m_received += bytes.size();
    m_slices.append(std::move(bytes));
    m_wakeUp.notify();
    return true;
}

bool GuideBytes::full() const {
    const QMutexLocker lock(&m_mutex);
    if (m_input == Input::Open && m_held >= m_capacity) {
        m_waitingForRoom = true;
        return true;
    }
    return false;
}

void GuideBytes::end(Input input) {
    bool wake = false;
    {
        const QMutexLocker lock(&m_mutex);
        // The first end wins: abandon() after finish() changes nothing.
        if (m_input != Input::Open)
            return;
        m_input = input;
        if (input == Input::Abandoned) {
            m_slices.clear();
            m_held = 0;
            wake = std::exchange(m_waitingForRoom, false);
        }
        m_wakeUp.notify();
    }
    // Emitted after unlocking: a directly connected slot may call back into full(), and this mutex
    // is not recursive.
    if (wake)
        emit drained();
}

GuideBytes::Input GuideBytes::input() const {
    const QMutexLocker lock(&m_mutex);
    return m_input;
}

qint64 GuideBytes::received() const {
    const QMutexLocker lock(&m_mutex);
    return m_received;
}

QFuture<void> GuideBytes::whenMore() {
    const QMutexLocker lock(&m_mutex);
    return m_wakeUp.next(m_input != Input::Open);
}

QList<QByteArray> GuideBytes::take(qsizetype max) {
    QList<QByteArray> out;
    bool wake = false;
    {
        const QMutexLocker lock(&m_mutex);
        qsizetype taken = 0;
        // With max 100 and slices of 60, 30 and 20 bytes, the first two go (90); a first slice of
        // 150 goes alone, so an oversized one cannot block the queue.
        while (!m_slices.isEmpty() && (out.isEmpty() || taken + m_slices.first().size() <= max)) {
            taken += m_slices.first().size();
            out.append(m_slices.takeFirst());
        }
        m_held -= taken;
        if (m_waitingForRoom && m_held < m_capacity / 2) {
            m_waitingForRoom = false;
            wake = true;
        }
    }
    // From the worker: the client's connections to it are queued to the UI thread.
    if (wake)
        emit drained();
    return out;
}
