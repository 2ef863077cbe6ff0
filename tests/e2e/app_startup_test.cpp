/*
 * Starts the application for a first run, for command-line choices and for a favorites store or a
 * cache that cannot be opened. A case sets the folders first, calls start(), then looks at the
 * window, the root object and the files. start() returns an empty string even when the error
 * screen comes up, so failure is told by a null root() and by the error text found among the
 * window's objects.
 */
#include "app/app_startup.h"
#include "app/velomar_tv_app.h"
#include "core/constants/app_paths.h"
#include "data/local/iptv_cache_db.h"
#include "presentation/settings/settings_provider.h"

#include <QColor>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <link.h>

namespace {

// Notes whether a window already had its screens when it was first shown.
struct ShownWatch : QObject {
    bool seen = false;
    bool contentSet = false;
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Only the first Show of a QQuickWindow counts. The filter runs before the window handles
        // the event, so contentSource is read as it was just before showing.
        if (event->type() == QEvent::Show && !seen && qobject_cast<QQuickWindow *>(watched)) {
            seen = true;
            contentSet = !watched->property("contentSource").toUrl().isEmpty();
        }
        // False passes the event on; true would keep it from its receiver.
        return false;
    }
};

// Walks the shared objects already loaded into this process, so asking does not load the library.
// The walk stops at the first callback that returns non-zero and hands that value back.
bool libmpvLoaded() {
    const auto found = [](dl_phdr_info *info, size_t, void *) {
        return info->dlpi_name && std::strstr(info->dlpi_name, "libmpv.so") ? 1 : 0;
    };
    return dl_iterate_phdr(found, nullptr) != 0;
}

} // namespace

// The whole start-up in a real window, each case with its own private data folders.
class AppStartupTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    void useFreshFolders(const QString &name) {
        // The variables belong to the whole process and outlast the case, so a case that left them
        // alone would work in the folders of the one before.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(name + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(name + QStringLiteral("/data")).toUtf8());
    }

    static QString visibleErrorText(QQuickWindow *window) {
        // Takes the first error text that is visible; an empty result means that none is on show
        // or that it has no words.
        for (QObject *o : window->findChildren<QObject *>()) {
            if (o->objectName() == QLatin1String("startupErrorText") && o->property("visible").toBool())
                return o->property("text").toString();
        }
        return {};
    }

private slots:
    void initTestCase() { AppPaths::setApplicationIdentity(); }

    void firstRunCreatesTheStores() {
        useFreshFolders(QStringLiteral("first"));
        AppStartup startup;
        // The window is shown once its screens are set and in the theme's background, so its
        // first frame is never an unpainted one.
        ShownWatch shown;
        // Installed on the application, the filter sees the events of all its objects, so the
        // window need not be known before start().
        qApp->installEventFilter(&shown);
        QCOMPARE(startup.start(), QString());
        // libmpv is first loaded after the first frame: loading it took longer than that frame.
        QVERIFY(!libmpvLoaded());
        QVERIFY(QTest::qWaitForWindowExposed(startup.window()));
        qApp->removeEventFilter(&shown);
        QVERIFY(shown.seen);
        QVERIFY(shown.contentSet);
        QTRY_VERIFY_WITH_TIMEOUT(libmpvLoaded(), 10000);
        QCOMPARE(startup.window()->color(), QColor(QStringLiteral("#0A0A0A")));
        QVERIFY(startup.root());
        QVERIFY(startup.root()->cache().hasDatabase());
        QVERIFY(QFile::exists(AppPaths::cacheDatabaseFile()));
        QVERIFY(QFile::exists(AppPaths::favoritesFile()));
        QCOMPARE(visibleErrorText(startup.window()), QString());
    }

    // What --data-dir and --fullscreen choose: every file in the one folder, nothing in the XDG
    // folders, and the window in full screen.
    void commandLineChoicesReachTheStart() {
        useFreshFolders(QStringLiteral("xdg"));
        const QString portable = m_dir.filePath(QStringLiteral("portable"));
        AppPaths::setBaseDir(portable);
        // The base folder is shared by the whole process. The guard clears it even when a failed
        // check leaves the case early, and as it is declared before startup, it runs after startup
        // is destroyed.
        const auto back = qScopeGuard([] { AppPaths::setBaseDir({}); });
        AppStartup startup;
        QCOMPARE(startup.start({.fullScreen = true}), QString());
        QVERIFY(QTest::qWaitForWindowExposed(startup.window()));
        QVERIFY(startup.window()->windowStates() & Qt::WindowFullScreen);
        QVERIFY(startup.root());
        // Changes a setting so that there is something to write to the ini file looked for below.
        startup.root()->settings().setTimeFormat(QStringLiteral("12h"));
        for (const char *file : {"velomar-tv.ini", "iptv_cache.db", "favorites.db"})
            QVERIFY2(QFile::exists(portable + QLatin1Char('/') + QLatin1String(file)), file);
        for (const char *xdg : {"xdg/config", "xdg/data"})
            QVERIFY2(!QFileInfo::exists(m_dir.filePath(QLatin1String(xdg) + QStringLiteral("/velomar"))),
                     xdg);
    }

    void unopenableFavoritesShowTheErrorScreen() {
        useFreshFolders(QStringLiteral("favorites"));
        QDir().mkpath(AppPaths::favoritesFile()); // a folder where the box file belongs
        // Must be announced before start(); the case also fails if the message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Initialization error: ")));
        AppStartup startup;
        QCOMPARE(startup.start(), QString());
        QVERIFY(!startup.root());
        QVERIFY(QTest::qWaitForWindowExposed(startup.window()));
        QTRY_VERIFY(!visibleErrorText(startup.window()).isEmpty());
        const QString text = visibleErrorText(startup.window());
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("Failed to initialize app data."));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("Error: ")));
        // The prefix "Error: " has 7 characters, so a longer line means that a reason follows it.
        QVERIFY(lines.at(1).size() > 7);
    }

    void unopenableCacheRunsWithoutIt() {
        useFreshFolders(QStringLiteral("cache"));
        // A folder in the file's place again, but a lost cache is no reason to stop: the root
        // exists, no error text shows, and the cache reports that it has no database.
        QDir().mkpath(AppPaths::cacheDatabaseFile());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^IptvCacheDb: SQLite unavailable \\(.+\\), running "
                                               "without cache\\.$")));
        AppStartup startup;
        QCOMPARE(startup.start(), QString());
        QVERIFY(startup.root());
        QVERIFY(!startup.root()->cache().hasDatabase());
        QCOMPARE(visibleErrorText(startup.window()), QString());
    }
};

QTEST_MAIN(AppStartupTest)
#include "app_startup_test.moc"
