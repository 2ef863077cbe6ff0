#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Thrown into a coroutine whose owner has gone (or started a new life) while it waited. It is not
// a std::exception, so the owner's handlers of failures, which would touch the owner, let it pass;
// nothing catches it, and the coroutine unwinds without running another line of the owner's code.
struct OwnerGone {};

namespace LifetimeDetail {

template <typename T> QCoro::Task<T> guarded(std::shared_ptr<const bool> alive, QCoro::Task<T> task) {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            value.emplace(true);
        } else {
            value.emplace(co_await std::move(task));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        throw OwnerGone{};
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*value);
}

} // namespace LifetimeDetail

// The life of an object whose coroutines wait on work it does not own: `co_await m_life(task)`
// gives the task's result (or its failure) only while the object lives; once the object has gone
// the wait throws OwnerGone instead. A member of the object, declared last so that it ends first.
// A caller that awaits one of the object's own tasks sees OwnerGone too, and is dropped with it.
// Take the answer into a local (`auto x = co_await m_life(…)`), not straight into a member: g++
// reads the member's address before the wait ends, from an object that may be gone.
class Lifetime {
public:
    Lifetime() = default;
    ~Lifetime() { *m_alive = false; }
    Lifetime(const Lifetime &) = delete;
    Lifetime &operator=(const Lifetime &) = delete;

    template <typename T> QCoro::Task<T> operator()(QCoro::Task<T> task) const {
        return LifetimeDetail::guarded<T>(m_alive, std::move(task));
    }

    // Ends this life before the object goes, for an owner that wakes its waiters in its destructor.
    void end() { *m_alive = false; }
    // Ends the waits under way as if the object had gone (a sign-out), and starts a new life.
    void renew() {
        end();
        m_alive = std::make_shared<bool>(true);
    }

    // For what is not a task (a callback, a signal): whether this life still runs.
    std::shared_ptr<const bool> token() const { return m_alive; }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
