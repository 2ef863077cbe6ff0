#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <cstdio>
#include <ctime>

// The reference of velomar-bench startup: the least a Qt Quick program does to show a window, one
// coloured rectangle in a 1280x720 OpenGL window, with the program's line on its first frame
// ("frame / <ms on the monotonic clock>").
int main(int argc, char *argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(
        "import QtQuick\n"
        "Window { width: 1280; height: 720; visible: true; color: \"#101418\"\n"
        "  Rectangle { anchors.centerIn: parent; width: 400; height: 200; color: \"#3050c0\" } }\n");
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    bool reported = false;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&reported] {
            if (std::exchange(reported, true))
                return;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("frame / %.3f\n", now.tv_sec * 1e3 + now.tv_nsec / 1e6);
            std::fflush(stdout);
        },
        Qt::DirectConnection);
    return app.exec();
}
