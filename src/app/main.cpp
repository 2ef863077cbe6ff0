/*
 * Takes the process from argv to the event loop, whose result becomes the exit code. The data
 * folder and the graphics API are fixed before QGuiApplication is built, and the message filter
 * and quit signals are in place before AppStartup runs. A start error goes to standard error and
 * ends with code 1.
 */
#include "app/app_startup.h"
#include "app/command_line.h"
#include "app/platform_init.h"
#include "app/quit_signals.h"
#include "core/constants/app_paths.h"
#include "core/utils/redaction.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(VelomarPlugin)

int main(int argc, char *argv[]) {
    PlatformInit::tuneHeap();
    const CommandLine commandLine = CommandLine::parse(CommandLine::fromArgv(argc, argv));
    if (commandLine.answer != CommandLine::Answer::Run)
        return commandLine.print();
    AppPaths::setBaseDir(commandLine.dataDir);
    // libmpv renders through OpenGL, so the scene graph must use it too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    AppPaths::setApplicationIdentity();
    Redaction::installMessageFilter();
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);

    // Declared after app and quitSignals, so it is destroyed before them, while the application
    // object still exists.
    AppStartup startup;
    if (const QString error = startup.start({.fullScreen = commandLine.fullScreen}); !error.isEmpty()) {
        std::fprintf(stderr, "velomar-tv: %s\n", qPrintable(error));
        return 1;
    }
    return app.exec();
}
