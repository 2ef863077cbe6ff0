#pragma once

#include "app/image_cache.h"

#include <QQmlApplicationEngine>
#include <QString>
#include <memory>

class DesktopWindow;
class FavoritesDb;
class IptvCacheDb;
class PreferencesHelper;
class QQuickWindow;
class VelomarTvApp;
class WakeLock;

// What the command line chose for this run.
struct StartOptions {
    bool fullScreen = false;
};

// The program's start-up, in its fixed order: SQLite, the window, the wake lock, then the
// preferences, the favorites box and the catalogue cache, then the root. A store that cannot be
// opened leaves the start-up error screen in the window instead of the application. After the first
// frame: libmpv is loaded and tried (a failure shows the same error screen), and the catalogue's
// order indexes are built.
class AppStartup {
public:
    static constexpr int kDamagedCacheMessageMs = 8000;

    AppStartup();
    ~AppStartup();

    // Answers an empty text when the window is up (with the application or the error screen), or
    // one line naming what is missing when the program cannot run at all.
    QString start(const StartOptions &options = {});

    QQuickWindow *window() const { return m_window; }
    VelomarTvApp *root() const { return m_root.get(); }
    QString startupError() const { return m_startupError; }
    QQmlApplicationEngine &engine() { return m_engine; }

private:
    void afterFirstFrame();

    ImageCacheFactory m_imageCache; // outlives the engine that uses it
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<DesktopWindow> m_desktopWindow;
    std::unique_ptr<WakeLock> m_wakeLock;
    std::unique_ptr<PreferencesHelper> m_preferences;
    std::unique_ptr<FavoritesDb> m_favorites;
    std::unique_ptr<IptvCacheDb> m_cache;
    std::unique_ptr<VelomarTvApp> m_root;
    QString m_startupError;
};
