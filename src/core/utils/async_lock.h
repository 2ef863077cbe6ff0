#pragma once

#include <deque>
#include <qcoro/coroutine.h> // <coroutine>, in a form moc can read

// A first-come, first-served lock for coroutines that all run on one thread. `co_await lock()`
// suspends until every earlier holder has called unlock(); unlock() resumes the next waiter at
// once, inside the caller, which then goes on once that waiter suspends again.
// Hold it with AsyncLock::Held so that every exit path releases it.
class AsyncLock {
public:
    AsyncLock() = default;
    AsyncLock(const AsyncLock &) = delete;
    AsyncLock &operator=(const AsyncLock &) = delete;

    struct Awaiter {
        AsyncLock &lock;
        bool await_ready() const noexcept {
            if (lock.m_held)
                return false;
            lock.m_held = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiter) { lock.m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };
    Awaiter lock() { return Awaiter{*this}; }

    void unlock() {
        if (m_waiters.empty()) {
            m_held = false;
            return;
        }
        // The lock passes straight to the next waiter: nobody can take it in between.
        const std::coroutine_handle<> next = m_waiters.front();
        m_waiters.pop_front();
        next.resume();
    }

    bool isHeld() const { return m_held; }

    // Releases the lock when it goes out of scope; the lock must already be held.
    class Held {
    public:
        explicit Held(AsyncLock &lock)
            : m_lock(lock) {}
        ~Held() { m_lock.unlock(); }
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;

    private:
        AsyncLock &m_lock;
    };

private:
    bool m_held = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};
