#pragma once

#include <QString>

// Where the program keeps its files. Everything follows XDG_CONFIG_HOME / XDG_DATA_HOME, so tests
// and benchmarks can point the whole program at a private folder.
namespace AppPaths {
void setApplicationIdentity(); // names the app to Qt and the desktop; call before any path lookup
QString settingsFile();        // the preferences store (INI)
QString dataDir();             // created on first call
QString cacheDatabaseFile();   // "iptv_cache.db" in dataDir()
QString favoritesFile();       // the "favorites" box in dataDir()
QString imageCacheDir();       // pictures fetched for the screens, under XDG_CACHE_HOME
QString caBundleFile();        // trusted certificates copied for the player, under XDG_CACHE_HOME
} // namespace AppPaths
