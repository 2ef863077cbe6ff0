#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <optional>
#include <type_traits>

// Runs a QCoro task to its end from a normal (non-coroutine) test function, so QVERIFY can check
// the result. Unlike QCoro::waitFor it carries an exception out of the task (waitFor would wait
// forever) and gives up after `timeoutMs`, failing the whole test run.
namespace TestAwait {

template <typename T> struct Result {
    std::optional<T> value;
    std::exception_ptr error;
};
template <> struct Result<void> { std::exception_ptr error; };

template <typename T>
QCoro::Task<> run(QCoro::Task<T> task, Result<T> &result, bool &done, QEventLoop &loop) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            result.value.emplace(co_await std::move(task));
    } catch (...) {
        result.error = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace TestAwait

template <typename T> T awaitTask(QCoro::Task<T> task, int timeoutMs = 60000) {
    QEventLoop loop;
    TestAwait::Result<T> result;
    bool done = false;
    auto runner = TestAwait::run(std::move(task), result, done, loop);
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        qFatal("awaitTask: the task did not finish in %d ms", timeoutMs);
    if (result.error)
        std::rethrow_exception(result.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result.value);
}
