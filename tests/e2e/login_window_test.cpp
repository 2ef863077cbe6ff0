#include "app/app_startup.h"
#include "app/velomar_tv_app.h"
#include "core/constants/app_paths.h"
#include "core/constants/app_strings.h"
#include "data/local/preferences_helper.h"
#include "demo_provider.h"
#include "presentation/login/login_provider.h"
#include "presentation/navigation/app_router.h"
#include "presentation/settings/settings_provider.h"
#include "window_support.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace WindowSupport;

// The real program in a real window, signed in through the form with the keyboard alone, against
// the demo provider's account service. Screenshots go to build/screenshots/.
class LoginWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { AppPaths::setApplicationIdentity(); }

    void signInThroughTheFormReachesHome() {
        DemoProvider provider;
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        qputenv("VELOMAR_ACCOUNT_SERVICE_URL", provider.url().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());

        AppStartup startup;
        QCOMPARE(startup.start(), QString());
        QQuickWindow *window = startup.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(startup.root());
        AppRouter *router = startup.root()->holder<AppRouter>();
        LoginProvider *login = startup.root()->holder<LoginProvider>();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));

        // Through the splash to the form, whose first field has the keyboard.
        QTRY_COMPARE_WITH_TIMEOUT(router->currentPath(), QStringLiteral("/login"), 20000);
        QTRY_VERIFY(findItem(window->contentItem(), QStringLiteral("usernameField")));
        QQuickItem *user = findItem(window->contentItem(), QStringLiteral("usernameField"));
        QQuickItem *password = findItem(window->contentItem(), QStringLiteral("passwordField"));
        QQuickItem *server = findItem(window->contentItem(), QStringLiteral("serverField"));
        QVERIFY(user && password && server);
        QTRY_VERIFY(user->hasActiveFocus());

        // F11 enters full screen and Escape leaves it, through the window's own key path.
        QTest::keyClick(window, Qt::Key_F11);
        QTRY_VERIFY(window->windowStates() & Qt::WindowFullScreen);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!(window->windowStates() & Qt::WindowFullScreen));
        QTRY_VERIFY(user->hasActiveFocus());

        // A wrong password first: the message shows under the card.
        typeText(window, QStringLiteral("demo"));
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(password->hasActiveFocus());
        typeText(window, QStringLiteral("wrong"));
        QCOMPARE(password->property("text").toString(), QStringLiteral("wrong"));
        QVERIFY(password->property("displayText").toString() != QStringLiteral("wrong")); // hidden
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(server->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(login->errorMessage(), LoginProvider::kInvalidCredentials, 20000);
        QTRY_VERIFY(findItem(window->contentItem(), QStringLiteral("loginError")));
        QQuickItem *error = findItem(window->contentItem(), QStringLiteral("loginError"));
        QCOMPARE(error->property("text").toString(), LoginProvider::kInvalidCredentials);
        QCOMPARE(user->property("text").toString(), QStringLiteral("demo"));
        QQuickItem *stack = findItem(window->contentItem(), QStringLiteral("routerStack"));
        QVERIFY(stack);
        QTRY_VERIFY(!stack->property("busy").toBool()); // the fade-in is over
        QVERIFY(save(window, QStringLiteral("login_en_error.png")));

        // The same screen in Arabic, redrawn at once.
        QQuickItem *button = findItem(window->contentItem(), QStringLiteral("loginButton"));
        QVERIFY(button);
        startup.root()->holder<SettingsProvider>()->setLanguage(QStringLiteral("ar"));
        const QString arabicHint = AppStrings::translate(QStringLiteral("Add your username"));
        QVERIFY(arabicHint != QStringLiteral("Add your username"));
        QTRY_COMPARE(user->property("placeholderText").toString(), arabicHint);
        QVERIFY(save(window, QStringLiteral("login_ar_error.png")));
        startup.root()->holder<SettingsProvider>()->setLanguage(QStringLiteral("en"));

        // An account that has run out stays on the form, with the message the splash shows.
        QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(user->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, QStringLiteral("expired"));
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, QStringLiteral("demo"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(login->errorMessage(), LoginProvider::kSubscriptionExpired, 20000);
        QTRY_VERIFY(findItem(window->contentItem(), QStringLiteral("loginError")));
        QCOMPARE(findItem(window->contentItem(), QStringLiteral("loginError"))->property("text").toString(),
                 LoginProvider::kSubscriptionExpired);
        QCOMPARE(router->currentPath(), QStringLiteral("/login"));
        QVERIFY(!startup.root()->preferences().accounts().hasCredentials());
        QVERIFY(save(window, QStringLiteral("login_expired.png")));
        const QSize size = window->size();
        window->resize(800, 500);
        QTRY_COMPARE(window->contentItem()->width(), 800.0);
        QVERIFY(save(window, QStringLiteral("login_expired_small.png")));
        window->resize(size);
        QTRY_COMPARE(window->contentItem()->size(), QSizeF(size));
        QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, QStringLiteral("demo"));
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(server->hasActiveFocus());

        // The right password, typed over the wrong one; Enter in the field presses "Login".
        QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(password->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, QStringLiteral("demo"));
        // A slow service shows the disabled button with its spinner while the attempt runs.
        QVERIFY(provider.addFault(QStringLiteral("scope=auth&kind=delay&ms=2000&times=1")));
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(login->state() == LoginProvider::LoginState::loading);
        QTRY_VERIFY(findItem(window->contentItem(), QStringLiteral("loginSpinner")));
        QVERIFY(!button->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(router->currentPath(), QStringLiteral("/home"), 20000);
        QCOMPARE(router->depth(), 1);
        QCOMPARE(startup.root()->preferences().accounts().serverUrl(), provider.url());
        QCOMPARE(startup.root()->preferences().accounts().playlists().size(), 1);

        // From home the Live block leads on to the live screen, signed in.
        // The blocks show once the first visit has made sure the catalogue is cached.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(window->contentItem(), QStringLiteral("navBlockLive")), 60000);
        QTRY_COMPARE(findItem(window->contentItem(), QStringLiteral("/home"))->opacity(),
                     1.0); // input after the transition
        QVERIFY(click(window, findItem(window->contentItem(), QStringLiteral("navBlockLive"))));
        QTRY_COMPARE(router->currentPath(), QStringLiteral("/live"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(window->contentItem(), QStringLiteral("channelList")), 20000);
    }
};

QTEST_MAIN(LoginWindowTest)
#include "login_window_test.moc"
