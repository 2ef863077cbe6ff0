/*
 * Drives DesktopWindow with a real QWindow and follows size, maximised flag and full screen
 * between the window and an ini file. A case has its own temporary folder, so a missing file means
 * a first start, and saved values are written before initDesktopWindow() reads them. Results that
 * arrive later through the window system or a delayed save are polled; those that must already
 * hold are compared at once.
 */
#include "app/desktop_window.h"

#include <QGuiApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

// The real window on the X server: restore, save after resizing, maximised flag, full screen.
class DesktopWindowTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartOpensAtDefaultSizeAndMaximises() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs.ini"));
        QWindow window;
        DesktopWindow desktop(&window, file);
        desktop.initDesktopWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.title(), QStringLiteral("Velomar TV"));
        QCOMPARE(window.minimumSize(), QSize(800, 500));
        // Has to be read before the delayed maximise, which would replace the default size.
        QCOMPARE(window.size(), QSize(1280, 720));
        QTRY_VERIFY_WITH_TIMEOUT(window.windowStates() & Qt::WindowMaximized, 2000);
    }

    void restoresSavedSizeNotMaximised() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs.ini"));
        {
            // The inner block destroys this object before the window is set up, and its destructor
            // writes the values to the file.
            QSettings s(file, QSettings::IniFormat);
            s.setValue(QStringLiteral("window_width"), 1000.0);
            s.setValue(QStringLiteral("window_height"), 600.0);
            s.setValue(QStringLiteral("window_maximized"), false);
        }
        QWindow window;
        DesktopWindow desktop(&window, file);
        desktop.initDesktopWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(1000, 600));
        QTest::qWait(200); // past the 50 ms at which a maximise would come
        QVERIFY(!(window.windowStates() & Qt::WindowMaximized));
    }

    void resizingSavesOnceAfterTheLastChange() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs.ini"));
        {
            QSettings s(file, QSettings::IniFormat);
            // Without a saved flag the window would maximise itself as on a first start and upset
            // the sizes set below.
            s.setValue(QStringLiteral("window_maximized"), false);
        }
        QWindow window;
        DesktopWindow desktop(&window, file);
        desktop.initDesktopWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(900, 650);
        // Follows without a turn of the event loop in between, so the size expected in the file is
        // 1010 x 610 and not 900 x 650.
        window.resize(1010, 610);
        QTRY_COMPARE_WITH_TIMEOUT(
            QSettings(file, QSettings::IniFormat).value(QStringLiteral("window_width")).toDouble(), 1010.0,
            3000);
        // Read without waiting: the height must be there as soon as the width is.
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("window_height")).toDouble(),
                 610.0);
    }

    void maximisedStateIsRemembered() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs.ini"));
        // Starting from false means that the true awaited below comes from showMaximized(). The
        // temporary object writes the value when the statement ends.
        QSettings(file, QSettings::IniFormat).setValue(QStringLiteral("window_maximized"), false);
        QWindow window;
        DesktopWindow desktop(&window, file);
        desktop.initDesktopWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showMaximized();
        QTRY_VERIFY(QSettings(file, QSettings::IniFormat).value(QStringLiteral("window_maximized")).toBool());
        window.showNormal();
        QTRY_VERIFY(
            !QSettings(file, QSettings::IniFormat).value(QStringLiteral("window_maximized")).toBool());
    }

    void f11TogglesFullScreenAndEscapeOnlyLeavesIt() {
        QTemporaryDir dir;
        QWindow window;
        DesktopWindow desktop(&window, dir.filePath(QStringLiteral("prefs.ini")));
        desktop.initDesktopWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Unlike toggleFullScreen(), this call must never enter full screen.
        desktop.leaveFullScreen(); // outside full screen: nothing
        QVERIFY(!desktop.isFullScreen());
        desktop.toggleFullScreen();
        QTRY_VERIFY(desktop.isFullScreen());
        desktop.toggleFullScreen();
        QTRY_VERIFY(!desktop.isFullScreen());
        desktop.toggleFullScreen();
        QTRY_VERIFY(desktop.isFullScreen());
        // From full screen it gives the same result as a second toggle.
        desktop.leaveFullScreen();
        QTRY_VERIFY(!desktop.isFullScreen());
    }

    // --fullscreen: told to QML at once, before the window's first frame, and leaving goes to the
    // state the window would have started in, which stays the saved choice.
    void fullScreenStartLeavesToTheSavedState_data() {
        QTest::addColumn<bool>("maximized");
        // Both values are run because the saved flag decides where leaving full screen ends up.
        QTest::newRow("maximised") << true;
        QTest::newRow("normal") << false;
    }

    void fullScreenStartLeavesToTheSavedState() {
        QFETCH(bool, maximized);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs.ini"));
        QSettings(file, QSettings::IniFormat).setValue(QStringLiteral("window_maximized"), maximized);
        QWindow window;
        DesktopWindow desktop(&window, file);
        // Connected before initDesktopWindow(), because the signal is sent during that call.
        QSignalSpy changed(&desktop, &DesktopWindow::fullScreenChanged);
        desktop.initDesktopWindow(true);
        // No event has been processed since, so this one signal came from the call itself and not
        // from the window system.
        QCOMPARE(changed.count(), 1);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(desktop.isFullScreen());
        // Still 1: the window really becoming full screen must not be announced a second time.
        QCOMPARE(changed.count(), 1);
        desktop.leaveFullScreen();
        QTRY_VERIFY(!desktop.isFullScreen());
        // One signal for entering and one for leaving.
        QCOMPARE(changed.count(), 2);
        // Polled, since the window system may apply the state after full screen has ended.
        QTRY_COMPARE(bool(window.windowStates() & Qt::WindowMaximized), maximized);
        // Neither the full-screen start nor leaving it may overwrite the flag: a saved false stays
        // false.
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("window_maximized")).toBool(),
                 maximized);
    }
};

QTEST_MAIN(DesktopWindowTest)
#include "desktop_window_test.moc"
