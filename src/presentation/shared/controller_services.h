#pragma once

#include <functional>
#include <utility>

// How a controller that QML creates (and so constructs with no arguments) receives its
// dependencies without reaching up to the root: the root installs, once at start-up, a source of
// each controller's `Services` struct, and the controller's default constructor takes them from it.
// Without a source (tests that construct controllers themselves) the struct is empty.
template <typename Controller> class ControllerServices {
public:
    using Services = typename Controller::Services;
    using Source = std::function<Services()>;

    static void install(Source source) { slot() = std::move(source); }
    static void uninstall() { slot() = nullptr; }
    static Services get() { return slot() ? slot()() : Services{}; }

private:
    static Source &slot() {
        static Source source;
        return source;
    }
};
