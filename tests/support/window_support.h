// What the window tests share: finding shown items by name, pointer and key input as a user gives
// it, and screenshots in build/screenshots/.
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

#ifndef VELOMAR_BIN_DIR
#error "VELOMAR_BIN_DIR must name the folder of the built executables"
#endif

namespace WindowSupport {

// The first visible item of that object name, depth first; hidden subtrees are skipped.
inline QQuickItem *findItem(QQuickItem *item, const QString &name) {
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

inline QString screenshotDir() {
    // VELOMAR_BIN_DIR is <build>/bin; the screenshots live beside it.
    const QString dir =
        QDir(QStringLiteral(VELOMAR_BIN_DIR "/..")).absoluteFilePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

inline bool save(QQuickWindow *window, const QString &name) {
    const QImage image = window->grabWindow();
    return !image.isNull() && image.save(screenshotDir() + QLatin1Char('/') + name);
}

inline QPoint centreOf(QQuickItem *item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// False when there is no such item to click.
[[nodiscard]] inline bool click(QQuickWindow *window, QQuickItem *item) {
    if (!item)
        return false;
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(item));
    return true;
}

// libmpv's own threads in this process (its demuxer, decoders, cache and event threads).
inline int playerThreads() {
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("mpv"))
            ++count;
    }
    return count;
}

inline bool isMostlyBlack(const QImage &image) {
    qint64 sum = 0;
    int samples = 0;
    for (int y = 0; y < image.height(); y += 8) {
        for (int x = 0; x < image.width(); x += 8) {
            sum += qGray(image.pixel(x, y));
            ++samples;
        }
    }
    return samples == 0 || sum / samples < 8;
}

// Qt 6.4 has keyClicks only for widgets: one key click per character, as a user types.
inline void typeText(QWindow *window, const QString &text) {
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

} // namespace WindowSupport
