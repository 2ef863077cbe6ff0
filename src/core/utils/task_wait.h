#pragma once

#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>

// Runs a task to completion in a nested event loop, for code that cannot co_await (start-up,
// tests, benchmarks). Unlike QCoro::waitFor it rethrows the task's exception instead of hanging,
// and gives up after timeoutMs (a negative value waits forever).
namespace TaskWait {

struct TimedOut : std::runtime_error {
    TimedOut()
        : std::runtime_error("task did not finish in time") {}
};

template <typename T> T waitFor(QCoro::Task<T> task, int timeoutMs = -1) {
    QEventLoop loop;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        if (timeoutMs >= 0)
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (error)
        std::rethrow_exception(error);
    if (!done)
        throw TimedOut();
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace TaskWait
