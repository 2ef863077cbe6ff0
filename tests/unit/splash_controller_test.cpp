#include "core/utils/task_wait.h"
#include "data/local/preferences_helper.h"
#include "data/models/user_info.h"
#include "presentation/navigation/app_router.h"
#include "presentation/shared/message_bar.h"
#include "presentation/splash/splash_controller.h"
#include "presentation/splash/splash_layers.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// The splash screen's account check over real preferences (and the session's keyring).
class SplashControllerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_run = 0;

private slots:
    void accountCheck_data() {
        const QString past = QString::number(QDateTime::currentSecsSinceEpoch() - 3600);
        const QString future = QString::number(QDateTime::currentSecsSinceEpoch() + 86400 * 30);
        QTest::addColumn<QString>("password");
        QTest::addColumn<QVariant>("expDate"); // invalid: no account record stored
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("no credentials") << QString() << QVariant() << "/login" << false;
        QTest::newRow("empty password") << "" << QVariant(future) << "/login" << false;
        QTest::newRow("expired") << "secret" << QVariant(past) << "/login" << true;
        QTest::newRow("active") << "secret" << QVariant(future) << "/home" << false;
        QTest::newRow("no account record") << "secret" << QVariant() << "/home" << false;
        QTest::newRow("exp_date absent") << "secret" << QVariant::fromValue(QJsonValue()) << "/home" << false;
        QTest::newRow("exp_date empty") << "secret" << QVariant(QString()) << "/home" << false;
        QTest::newRow("exp_date not a number")
            << "secret" << QVariant(QStringLiteral("soon")) << "/home" << false;
    }
    void accountCheck() {
        QFETCH(QString, password);
        QFETCH(QVariant, expDate);
        QFETCH(QString, destination);
        QFETCH(bool, signedOut);

        PreferencesHelper preferences(m_dir.filePath(QStringLiteral("settings-%1.ini").arg(++m_run)));
        TaskWait::waitFor(preferences.init(), 10000);
        const QString server =
            QStringLiteral("http://%1.test").arg(QUuid::createUuid().toString(QUuid::Id128));
        if (!password.isNull())
            TaskWait::waitFor(
                preferences.accounts().saveCredentials({server, QStringLiteral("viewer"), password}), 10000);
        if (expDate.isValid()) {
            QJsonObject account{{"username", "viewer"}, {"status", "Active"}};
            if (expDate.metaType() == QMetaType::fromType<QString>())
                account.insert(QStringLiteral("exp_date"), expDate.toString());
            preferences.accounts().saveUserInfoMap(account);
        }
        preferences.appSettings().setLanguage(QStringLiteral("ar"));

        AppRouter router(nullptr);
        router.go(QStringLiteral("/splash"));
        MessageBar messages(nullptr);
        SplashController controller({&preferences, &router, &messages});
        TaskWait::waitFor(controller.checkAccount(), 10000);

        QCOMPARE(router.stackPaths(), QStringList{destination});
        QCOMPARE(messages.shown(), signedOut);
        if (signedOut) {
            QCOMPARE(messages.text(), QStringLiteral("Your subscription has expired. Please log in again."));
            QCOMPARE(messages.durationMs(), 4000);
            QVERIFY(messages.remainingMs() > 0);
            // The account's data is gone; the device's settings stay.
            QVERIFY(!preferences.accounts().hasCredentials());
            QVERIFY(!preferences.accounts().userInfo());
            QCOMPARE(preferences.appSettings().language(), QStringLiteral("ar"));
            PreferencesHelper reread(preferences.settings().fileName());
            TaskWait::waitFor(reread.init(), 10000);
            QVERIFY(!reread.accounts().hasCredentials());
        } else {
            QCOMPARE(preferences.appSettings().language(), QStringLiteral("ar"));
        }
    }

    void checkWaitsForThePasswords() {
        const QString file = m_dir.filePath(QStringLiteral("waits.ini"));
        {
            PreferencesHelper saving(file);
            TaskWait::waitFor(saving.init(), 10000);
            TaskWait::waitFor(
                saving.accounts().saveCredentials(
                    {QStringLiteral("http://%1.test").arg(QUuid::createUuid().toString(QUuid::Id128)),
                     QStringLiteral("viewer"), QStringLiteral("secret")}),
                10000);
        }
        // As at start-up: the store is open, the keyring has not answered yet.
        PreferencesHelper preferences(file);
        preferences.open();
        QVERIFY(!preferences.passwordsLoaded());
        QVERIFY(!preferences.accounts().hasCredentials());
        AppRouter router(nullptr);
        router.go(QStringLiteral("/splash"));
        MessageBar messages(nullptr);
        SplashController controller({&preferences, &router, &messages});
        TaskWait::waitFor(controller.checkAccount(), 10000);
        QCOMPARE(router.stackPaths(), QStringList{QStringLiteral("/home")});
    }

    void checkRunsOnceAfterTheDelay() {
        PreferencesHelper preferences(m_dir.filePath(QStringLiteral("delay.ini")));
        TaskWait::waitFor(preferences.init(), 10000);
        AppRouter router(nullptr);
        router.go(QStringLiteral("/splash"));
        MessageBar messages(nullptr);
        SplashController controller({&preferences, &router, &messages});
        QSignalSpy checked(&controller, &SplashController::checked);
        QElapsedTimer clock;
        clock.start();
        controller.start();
        QVERIFY(checked.wait(SplashController::kCheckDelayMs + 2000));
        // A coarse timer may fire up to 5% early.
        QVERIFY(clock.elapsed() >= SplashController::kCheckDelayMs * 95 / 100);
        QCOMPARE(router.stackPaths(), QStringList{QStringLiteral("/login")});
    }

    void decorationIsTheSameOnEveryRun() {
        SplashBokehLayer first;
        SplashBokehLayer second;
        QCOMPARE(first.discs().size(), SplashBokehLayer::kDiscCount);
        QCOMPARE(first.dots().size(), SplashBokehLayer::kDotCount);
        for (int i = 0; i < first.discs().size(); ++i) {
            const auto &d = first.discs().at(i);
            QCOMPARE(d.x, second.discs().at(i).x);
            QVERIFY(d.y >= 0.5 && d.y <= 1.0);
            QVERIFY(d.radius >= 2 && d.radius <= 8);
            QVERIFY(d.opacity >= 0.2 && d.opacity <= 0.7);
        }
        for (const auto &d : first.dots()) {
            QVERIFY(d.y >= 0.68 && d.y <= 0.83);
            QVERIFY(d.radius >= 1 && d.radius <= 3);
            QVERIFY(d.opacity >= 0.2 && d.opacity <= 0.8);
        }
    }

    // The glow spreads about its radius past the letters and fades to nothing beyond it.
    void textGlowReachesItsRadius() {
        SplashTextGlow glow;
        QFont font;
        font.setPixelSize(56);
        font.setBold(true);
        glow.setFont(font);
        glow.setText(QStringLiteral("I"));
        glow.setColor(QColor(0xCC, 0x00, 0x00, 0x55));
        glow.setRadius(30);
        const QImage image = glow.render(QSize(200, 200));
        const auto alphaAt = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
        const QColor centre = image.pixelColor(100, 100);
        QCOMPARE(centre.green(), 0);
        QVERIFY(centre.red() > 0);
        // Fading with the distance from the letter, still lit well past its stroke; at the corner,
        // past every radius, nothing.
        QVERIFY(alphaAt(90, 100) > alphaAt(75, 100));
        QVERIFY(alphaAt(75, 100) > 0);
        QCOMPARE(alphaAt(0, 0), 0);
    }

    void raysFanFromBelowTheCentre_data() {
        QTest::addColumn<int>("k");
        QTest::addColumn<double>("degrees");
        QTest::newRow("leftmost") << 0 << -60.0;
        QTest::newRow("straight up") << 6 << 0.0;
        QTest::newRow("rightmost") << 11 << 50.0;
    }
    void raysFanFromBelowTheCentre() {
        QFETCH(int, k);
        QFETCH(double, degrees);
        const QSizeF size(1000, 500);
        const QPolygonF ray = SplashRayLayer::ray(k, size);
        QCOMPARE(ray.size(), 3);
        QCOMPARE(ray.at(0), QPointF(500, 350));
        // The middle of the two far corners lies in the ray's direction.
        const QPointF far = (ray.at(1) + ray.at(2)) / 2 - ray.at(0);
        const double seen =
            qRadiansToDegrees(std::atan2(far.x() / size.width(), -far.y() / (0.8 * size.height())));
        QVERIFY2(qAbs(seen - degrees) < 0.01, qPrintable(QString::number(seen)));
    }
};

QTEST_MAIN(SplashControllerTest)
#include "splash_controller_test.moc"
