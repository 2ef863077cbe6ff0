#pragma once

class AppRouter;
class QQuickWindow;

// With VELOMAR_REPORT_FRAMES=1 in the environment, prints one line to standard output on the first
// frame drawn after each change of route: "frame <route> <ms>", the time on the monotonic clock
// (CLOCK_MONOTONIC, in milliseconds), so that a parent that noted the clock before starting the
// process knows the time from its start to that frame (velomar-bench startup). Off otherwise.
namespace FrameReport {
void installIfAsked(QQuickWindow *window, AppRouter &router);
} // namespace FrameReport
