#pragma once

#include <QString>

// Start-up steps that prove a platform library works before anything depends on it. Each answers
// an empty text on success, or one line naming what is missing.
namespace PlatformInit {
QString initDesktopDatabase(); // opens and closes a throw-away in-memory SQLite database
// The C numeric locale libmpv needs; on the UI thread, before any player or probe.
void useMediaEngineLocale();
// Loads libmpv and creates one core (any thread, after useMediaEngineLocale()).
QString probeMediaEngine();
// Heap settings for a long-running player; first thing in main, before any thread starts.
void tuneHeap();
} // namespace PlatformInit
