#include "app/app_startup.h"
#include "app/velomar_tv_app.h"
#include "core/constants/app_paths.h"
#include "core/utils/task_wait.h"
#include "data/local/preferences_helper.h"
#include "data/models/user_info.h"
#include "presentation/navigation/app_router.h"
#include "presentation/splash/splash_controller.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// The real program from its start-up: the splash screen, then the screen its account check picks.
class SplashWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Screens made by a Loader or a StackView are found through the item tree, not QObject children.
    static QQuickItem *findItem(QQuickItem *item, const QString &name) {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    static QQuickItem *find(QQuickWindow *window, const QString &name) {
        return findItem(window->contentItem(), name);
    }
    static QString shownPath(QQuickWindow *window) {
        QQuickItem *view = find(window, QStringLiteral("routerStack"));
        auto *current = view ? view->property("currentItem").value<QQuickItem *>() : nullptr;
        return current ? current->objectName() : QString();
    }

private slots:
    void initTestCase() {
        AppPaths::setApplicationIdentity();
        // The first window of a session compiles its shaders into an empty Mesa cache, which under
        // llvmpipe on a busy machine takes seconds of the splash's 2.5: a window shown once first
        // keeps that cost out of what the rows time.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("warm-up/config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("warm-up/data")).toUtf8());
        AppStartup startup;
        QCOMPARE(startup.start(), QString());
        QVERIFY(QTest::qWaitForWindowExposed(startup.window()));
        QTRY_VERIFY_WITH_TIMEOUT(
            startup.root()->holder<AppRouter>()->currentPath() == QStringLiteral("/login"), 20000);
    }

    void splashLeadsOn_data() {
        QTest::addColumn<QString>("account"); // "", "expired" or "active"
        QTest::addColumn<QString>("destination");
        QTest::newRow("fresh install") << ""
                                       << "/login";
        QTest::newRow("expired account") << "expired"
                                         << "/login";
        QTest::newRow("active account") << "active"
                                        << "/home";
    }
    void splashLeadsOn() {
        QFETCH(QString, account);
        QFETCH(QString, destination);
        const QString name =
            QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(name + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(name + QStringLiteral("/data")).toUtf8());
        if (!account.isEmpty()) { // stored by an earlier run, closed before this one starts
            QDir().mkpath(QFileInfo(AppPaths::settingsFile()).absolutePath());
            PreferencesHelper stored(AppPaths::settingsFile());
            TaskWait::waitFor(stored.init(), 10000);
            const QString server =
                QStringLiteral("http://%1.test").arg(QUuid::createUuid().toString(QUuid::Id128));
            TaskWait::waitFor(stored.accounts().saveCredentials(
                                  {server, QStringLiteral("viewer"), QStringLiteral("secret")}),
                              10000);
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            const qint64 expiry = account == QLatin1String("expired") ? now - 60 : now + 86400;
            stored.accounts().saveUserInfoMap(
                {{"username", "viewer"}, {"exp_date", QString::number(expiry)}});
        }

        QElapsedTimer clock;
        clock.start();
        AppStartup startup;
        QCOMPARE(startup.start(), QString());
        QQuickWindow *window = startup.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(shownPath(window), QStringLiteral("/splash"));
        QCOMPARE(startup.root()->holder<AppRouter>()->canPop(), false);

        // The splash moves on by itself after 2.5 s, taking the logo with it.
        QPointer<QQuickItem> logo = find(window, QStringLiteral("splashLogo"));
        QVERIFY(logo);
        QTRY_VERIFY(!logo || qFuzzyCompare(logo->opacity(), 1.0));
        QVERIFY2(logo, "the splash screen had already moved on");
        if (account.isEmpty()) {
            const QImage frame = window->grabWindow();
            QVERIFY2(logo, "the splash screen had already moved on");
            const QString folder = QStringLiteral(VELOMAR_SCREENSHOT_DIR);
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(frame.save(folder + QStringLiteral("/splash.png")));
            // Dark edges, the red logo in the centre.
            QVERIFY(qRed(frame.pixel(5, 5)) < 0x30);
            const QPoint centre = logo->mapToScene(logo->boundingRect().center()).toPoint();
            const QRect logoArea(centre - QPoint(150, 20), QSize(300, 40));
            int red = 0;
            for (int x = logoArea.left(); x < logoArea.right(); x += 3)
                red += qRed(frame.pixel(x, centre.y())) > 0xA0 && qGreen(frame.pixel(x, centre.y())) < 0x40;
            QVERIFY2(red > 10, qPrintable(QString::number(red)));
        }
        // The back action does nothing on the splash screen.
        QTest::keyClick(window, Qt::Key_Back);
        QCOMPARE(shownPath(window), QStringLiteral("/splash"));

        QTRY_COMPARE_WITH_TIMEOUT(startup.root()->holder<AppRouter>()->currentPath(), destination, 8000);
        QTRY_COMPARE(shownPath(window), destination);
        QVERIFY(clock.elapsed() >=
                SplashController::kCheckDelayMs * 95 / 100); // coarse timers may fire 5% early
        QCOMPARE(startup.root()->holder<AppRouter>()->stackPaths(), QStringList{destination});

        QQuickItem *message = find(window, QStringLiteral("messageBar"));
        QVERIFY(message);
        QCOMPARE(message->isVisible(), account == QLatin1String("expired"));
        if (account == QLatin1String("expired")) {
            QVERIFY(!startup.root()->preferences().accounts().hasCredentials());
            QTRY_COMPARE_WITH_TIMEOUT(message->isVisible(), false, 6000);
        }
    }
};

QTEST_MAIN(SplashWindowTest)
#include "splash_window_test.moc"
