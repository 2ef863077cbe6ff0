#pragma once

#include <QString>

// Where the program keeps its files. Everything follows XDG_CONFIG_HOME / XDG_DATA_HOME /
// XDG_CACHE_HOME, so tests and benchmarks can point the whole program at a private folder, unless
// one folder is named for all of it (--data-dir, a portable setup).
namespace AppPaths {
void setApplicationIdentity(); // names the app to Qt and the desktop; call before any path lookup
// Every file below `dir` (absolute) instead of the XDG folders: the preferences and the stores in
// it, the caches in its "cache" folder. Empty goes back to the XDG folders. Call before any lookup.
void setBaseDir(const QString &dir);
QString settingsFile();      // the preferences store (INI)
QString dataDir();           // created on first call
QString cacheDatabaseFile(); // "iptv_cache.db" in dataDir()
QString favoritesFile();     // the "favorites" box in dataDir()
QString imageCacheDir();     // pictures fetched for the screens, under XDG_CACHE_HOME
QString caBundleFile();      // trusted certificates copied for the player, under XDG_CACHE_HOME
} // namespace AppPaths
