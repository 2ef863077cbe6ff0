#pragma once

#include <QFuture>
#include <QPromise>

#include <optional>
#include <utility>

// The worker's wait for more of an input that another thread feeds: notify() when some comes or
// the input ends; the future of next() is ready once something has come since the last call, or at
// once when the input has ended. Not locked: its owner calls it under its own lock.
class InputWakeUp {
public:
    void notify() {
        m_more = true;
        if (m_waiter) {
            m_waiter->finish();
            m_waiter.reset();
        }
    }

    QFuture<void> next(bool ended) {
        if (std::exchange(m_more, false) || ended)
            return QtFuture::makeReadyFuture();
        if (!m_waiter) {
            m_waiter.emplace();
            m_waiter->start();
        }
        return m_waiter->future();
    }

private:
    bool m_more = false;
    std::optional<QPromise<void>> m_waiter;
};
