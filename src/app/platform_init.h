#pragma once

#include <QString>

// Start-up steps that prove a platform library works before anything depends on it. Each answers
// an empty text on success, or one line naming what is missing.
namespace PlatformInit {
QString initDesktopDatabase(); // opens and closes a throw-away in-memory SQLite database
QString initMediaEngine();     // sets the C numeric locale libmpv needs and creates one core
} // namespace PlatformInit
