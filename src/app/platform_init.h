#pragma once

#include <QString>

// Start-up steps that prove a platform library works before anything depends on it. Each answers
// an empty text on success, or one line naming what is missing.
namespace PlatformInit {
QString initDesktopDatabase(); // opens and closes a throw-away in-memory SQLite database
QString initMediaEngine();     // sets the C numeric locale libmpv needs and creates one core
// Heap settings for a long-running player; first thing in main, before any thread starts.
void tuneHeap();
} // namespace PlatformInit
