#include "app/frame_report.h"

#include "presentation/navigation/app_router.h"

#include <QQuickWindow>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace FrameReport {

namespace {
// Shared between the UI thread and the render thread.
struct State {
    std::mutex mutex;
    QByteArray changed; // the route set on the UI thread, not yet synchronised into a frame
    QByteArray synced;  // the route the frame being drawn was synchronised with
};
} // namespace

void installIfAsked(QQuickWindow *window, AppRouter &router) {
    if (qgetenv("VELOMAR_REPORT_FRAMES") != "1")
        return;
    auto *state = new State;
    QObject::connect(window, &QObject::destroyed, [state] { delete state; });
    const auto noteRoute = [state, &router] {
        const std::lock_guard lock(state->mutex);
        state->changed = router.currentPath().toUtf8();
    };
    noteRoute();
    QObject::connect(&router, &AppRouter::changed, window, noteRoute);
    // The UI thread waits while a frame synchronises, so a route noted before then is in that frame.
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [state] {
            const std::lock_guard lock(state->mutex);
            if (!state->changed.isEmpty())
                state->synced = std::exchange(state->changed, QByteArray());
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [state] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const std::lock_guard lock(state->mutex);
            if (state->synced.isEmpty())
                return;
            std::printf("frame %s %.3f\n", state->synced.constData(), now.tv_sec * 1e3 + now.tv_nsec / 1e6);
            std::fflush(stdout);
            state->synced.clear();
        },
        Qt::DirectConnection);
}

} // namespace FrameReport
