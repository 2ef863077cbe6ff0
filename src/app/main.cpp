#include "app/desktop_window.h"
#include "app/platform_init.h"
#include "app/velomar_tv_app.h"
#include "app/wake_lock.h"
#include "core/constants/app_paths.h"
#include "core/utils/redaction.h"
#include "core/utils/task_wait.h"
#include "data/local/favorites_db.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/preferences_helper.h"

#include <QDebug>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <execinfo.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(VelomarPlugin)

namespace {

int fail(const QString &line)
{
    std::fprintf(stderr, "velomar-tv: %s\n", qPrintable(line));
    return 1;
}

QString stackTrace()
{
    void *frames[32];
    const int count = backtrace(frames, 32);
    char **symbols = backtrace_symbols(frames, count);
    QStringList lines;
    for (int i = 0; i < count && symbols; ++i)
        lines << QString::fromLocal8Bit(symbols[i]);
    free(symbols);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

int main(int argc, char *argv[])
{
    // 1. Toolkit. libmpv renders through OpenGL, so the scene graph must use it too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    AppPaths::setApplicationIdentity();
    Redaction::installMessageFilter();

    // 2. SQLite engine.
    if (const QString error = PlatformInit::initDesktopDatabase(); !error.isEmpty())
        return fail(error);

    // 3. Window.
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Velomar/app/Main.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr
                                                  : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return fail(QStringLiteral("the main window could not be created (is a display available?)"));
    DesktopWindow desktopWindow(window, AppPaths::settingsFile());
    DesktopWindow::setInstance(&desktopWindow);
    desktopWindow.initDesktopWindow();

    // 4. Media engine.
    if (const QString error = PlatformInit::initMediaEngine(); !error.isEmpty())
        return fail(error);

    // 5. Keep the display awake.
    WakeLock wakeLock;
    wakeLock.enable();

    // 6-9. The stores, then the root. A store that cannot be opened leaves only the error screen.
    std::unique_ptr<PreferencesHelper> preferences;
    std::unique_ptr<FavoritesDb> favorites;
    std::unique_ptr<IptvCacheDb> cache;
    std::unique_ptr<VelomarTvApp> root;
    try {
        preferences = std::make_unique<PreferencesHelper>(AppPaths::settingsFile());
        TaskWait::waitFor(preferences->init());
        favorites = std::make_unique<FavoritesDb>(AppPaths::favoritesFile());
        favorites->init();
        cache = std::make_unique<IptvCacheDb>(AppPaths::cacheDatabaseFile());
        TaskWait::waitFor(cache->init());
        root = std::make_unique<VelomarTvApp>(*preferences, *favorites, *cache, wakeLock);
        window->setProperty("contentSource", QUrl(QStringLiteral("qrc:/Velomar/app/AppRoot.qml")));
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        qDebug().noquote() << "Initialization error: " + text + QLatin1Char('\n') + stackTrace();
        window->setProperty("startupError", text);
    }

    const int status = app.exec();
    engine.clearComponentCache();
    // Screens go before the holders they bind to.
    window->setProperty("contentSource", QUrl());
    root.reset();
    return status;
}
