#include "app/desktop_window.h"
#include "app/platform_init.h"
#include "core/constants/app_paths.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(VelomarPlugin)

namespace {
int fail(const QString &line)
{
    std::fprintf(stderr, "velomar-tv: %s\n", qPrintable(line));
    return 1;
}
} // namespace

int main(int argc, char *argv[])
{
    // 1. Toolkit. libmpv renders through OpenGL, so the scene graph must use it too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    AppPaths::setApplicationIdentity();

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
    if (window->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL
        && window->rendererInterface()->graphicsApi() != QSGRendererInterface::Unknown)
        return fail(QStringLiteral("OpenGL is not available for the window"));
    DesktopWindow desktopWindow(window, AppPaths::settingsFile());
    DesktopWindow::setInstance(&desktopWindow);
    desktopWindow.initDesktopWindow();

    // 4. Media engine.
    if (const QString error = PlatformInit::initMediaEngine(); !error.isEmpty())
        return fail(error);

    window->setProperty("contentSource", QUrl(QStringLiteral("qrc:/Velomar/app/AppRoot.qml")));
    return app.exec();
}
