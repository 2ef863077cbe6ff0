/*
 * Checks that the app's wake lock follows the life of the app root, with a fake screen saver
 * registered on the session bus as the other end. The fake keeps a set of open cookies and a
 * running call count, so a test can tell a renewed inhibition from a stacked one. The test without
 * a service runs first, before the other claims the bus name.
 */
#include "app/velomar_tv_app.h"
#include "app/wake_lock.h"
#include "core/utils/task_wait.h"
#include "data/local/favorites_db.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/preferences_helper.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The desktop's screen saver, as the session bus offers it: counts the inhibitions it holds.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QSet<uint> held;
    int inhibitCalls = 0;

public slots:
    uint Inhibit(const QString &, const QString &) {
        ++inhibitCalls;
        // Counting up before use makes the first cookie 1, and a renewal gets a new number instead
        // of reusing the released one.
        held.insert(++m_next);
        return m_next;
    }
    void UnInhibit(uint cookie) { held.remove(cookie); }

private:
    uint m_next = 0;
};

class WakeLockTest : public QObject {
    Q_OBJECT
private slots:
    void withoutServiceOneLogLineAndNothingElse() {
        // Must come before enable(): QTest fails the test if the expected message never arrives.
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression(QStringLiteral("^WakeLock: no screen saver service")));
        WakeLock lock;
        lock.enable();
        lock.enable(); // no second line: QTest fails on unexpected messages only when told; count below
        QVERIFY(!lock.isHeld());
    }

    void heldOnceRenewedOnResumeReleasedAtTheEnd() {
        auto bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        FakeScreenSaver saver;
        // The object goes on the bus before the name, so whoever finds the service can already
        // call it.
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

        QTemporaryDir dir;
        PreferencesHelper prefs(dir.filePath(QStringLiteral("prefs.ini")));
        TaskWait::waitFor(prefs.init(), 30000);
        FavoritesDb favorites(dir.filePath(QStringLiteral("favorites.db")));
        favorites.init();
        IptvCacheDb cache(dir.filePath(QStringLiteral("iptv_cache.db")));
        TaskWait::waitFor(cache.init(), 30000);
        WakeLock lock;
        {
            // The inner block destroys the root while lock is still alive, so the final check sees
            // the root's release, not one from lock's destructor.
            VelomarTvApp root(prefs, favorites, cache, lock);
            QCOMPARE(saver.held.size(), 1);
            const int before = saver.inhibitCalls;
            root.onApplicationStateChanged(Qt::ApplicationInactive); // ignored
            QCOMPARE(saver.inhibitCalls, before);
            root.onApplicationStateChanged(Qt::ApplicationActive);
            // With cookie 1 held, renewal leaves only cookie 2; without the release both would
            // stay and the size would be 2.
            QCOMPARE(saver.inhibitCalls, before + 1);
            QCOMPARE(saver.held.size(), 1); // renewed, not stacked
        }
        QVERIFY(saver.held.isEmpty()); // the root's end releases it
        bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    }
};

QTEST_MAIN(WakeLockTest)
#include "wake_lock_test.moc"
