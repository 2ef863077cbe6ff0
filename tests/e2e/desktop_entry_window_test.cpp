/*
 * Checks that a desktop can tie the program's window to its desktop entry. One case compares names
 * inside this process. The other starts the installed program as a child, asks the X server again
 * and again for a visible window carrying the child's process id, and compares that window's class
 * with the entry's StartupWMClass.
 */
#include "core/constants/app_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// The running program as the desktop matches it to its entry: the desktop file name it announces,
// and the class of its window on the X server.
class DesktopEntryWindowTest : public QObject {
    Q_OBJECT

    static QString entryValue(const QString &key) {
        QFile file(QStringLiteral(VELOMAR_DESKTOP_ENTRY));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        // The equals sign belongs to the prefix so that a longer key does not match: "Name" skips
        // a line such as "Name[de]=Text". The first match wins, in whatever group it stands.
        const QString prefix = key + QLatin1Char('=');
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        }
        return {};
    }

    static QByteArray property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name,
                               xcb_atom_t type) {
        // The length is counted in 32-bit units, so 1024 allows up to 4096 bytes.
        const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, name, type, 0, 1024);
        // The caller owns an xcb reply and has to release it with free(). The bytes are copied
        // into the QByteArray before that happens.
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(connection, cookie, nullptr), &free);
        if (!reply)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    // WM_CLASS ("instance\0class\0") of the mapped top-level window of that process; empty while it
    // has none.
    static QByteArray windowClassOf(qint64 pid) {
        // Null unless this test itself runs on Qt's X11 platform. The connection is Qt's own and
        // must not be closed here.
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11)
            return {};
        xcb_connection_t *connection = x11->connection();
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        // 11 is the length of the atom's name, which xcb takes without relying on a closing null.
        const xcb_intern_atom_cookie_t pidCookie = xcb_intern_atom(connection, 0, 11, "_NET_WM_PID");
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> pidAtom(
            xcb_intern_atom_reply(connection, pidCookie, nullptr), &free);
        // Asks for the root's direct children only, which is where a top-level window sits as long
        // as no window manager has put it inside a frame.
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr), &free);
        if (!pidAtom || !tree)
            return {};
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const QByteArray windowPid = property(connection, children[i], pidAtom->atom, XCB_ATOM_CARDINAL);
            // The process id is a single 32-bit value. The size is tested first, because a window
            // without the property gives an empty array that must not be read.
            if (windowPid.size() != 4 || *reinterpret_cast<const quint32 *>(windowPid.constData()) != pid)
                continue;
            // The reply is null if the window has gone since the tree was read.
            const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
                xcb_get_window_attributes_reply(connection,
                                                xcb_get_window_attributes(connection, children[i]), nullptr),
                &free);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                return property(connection, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        }
        return {};
    }

private slots:
    void desktopFileNameIsTheEntrysName() {
        AppPaths::setApplicationIdentity();
        QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"),
                 QFileInfo(QStringLiteral(VELOMAR_DESKTOP_ENTRY)).fileName());
    }

    void windowClassMatchesTheEntry() {
        const QString wmClass = entryValue(QStringLiteral("StartupWMClass"));
        QVERIFY(!wmClass.isEmpty());

        // The installed program as the desktop starts it, in private folders.
        QTemporaryDir dir;
        // Starts from the full environment so that the child still gets what it needs to reach the
        // display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            environment.insert(QLatin1String(name), dir.filePath(QLatin1String(name)));
        QProcess app;
        app.setProcessEnvironment(environment);
        // The whole string is taken as the program's path and is not split, so the Exec value has
        // to be a bare program name.
        app.start(QStringLiteral(VELOMAR_BIN_DIR "/") + entryValue(QStringLiteral("Exec")));
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));

        QByteArray windowClass;
        QVERIFY(QTest::qWaitFor(
            [&] {
                windowClass = windowClassOf(app.processId());
                // Also stops once the program has ended, so an early exit fails soon and not after
                // the full 60 seconds.
                return !windowClass.isEmpty() || app.state() != QProcess::Running;
            },
            60000));
        // Ended before the comparisons, since a failed one leaves the case at once.
        app.terminate();
        app.waitForFinished();
        // "app\0app\0" splits into "app", "app" and an empty part. An empty class gives a single
        // part, so the size check catches a window that was never found.
        const QList<QByteArray> parts = windowClass.split('\0');
        QVERIFY2(parts.size() >= 2, windowClass.constData());
        QCOMPARE(QString::fromUtf8(parts.at(0)), wmClass);
        QCOMPARE(QString::fromUtf8(parts.at(1)), wmClass);
    }
};

QTEST_MAIN(DesktopEntryWindowTest)
#include "desktop_entry_window_test.moc"
