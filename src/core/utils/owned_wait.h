#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <coroutine>
#include <type_traits>
#include <utility>

// The wait for work on another thread, through a watcher that belongs to `owner`. When the owner
// goes first the waiting coroutine is never resumed: with a watcher of its own it would be
// resumed on freed memory the next time an event loop runs.
template <typename T> struct OwnedWait {
    QFuture<T> future;
    QObject *owner;

    bool await_ready() const { return future.isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        auto *watcher = new QFutureWatcher<T>(owner);
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, waiting] {
            watcher->deleteLater();
            waiting.resume();
        });
        watcher->setFuture(future);
    }
    T await_resume() {
        if constexpr (!std::is_void_v<T>)
            return future.result();
    }
};

template <typename T> OwnedWait<T> waitOwned(QObject *owner, QFuture<T> future) {
    return OwnedWait<T>{std::move(future), owner};
}
