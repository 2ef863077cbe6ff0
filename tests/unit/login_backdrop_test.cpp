/*
 * Checks that the generated dots are repeatable and stay inside fixed ranges of position, radius
 * and opacity. Two default calls are compared first, then one set is walked dot by dot.
 */
#include "presentation/login/login_backdrop.h"

#include <QTest>

// The decoration must look the same on every start and stay inside its band.
class LoginBackdropTest : public QObject {
    Q_OBJECT
private slots:
    void sameDotsEveryStartWithinTheirRanges() {
        const auto dots = LoginBackdrop::dots();
        QCOMPARE(dots.size(), 40);
        QCOMPARE(LoginBackdrop::dots(), dots);
        // The same count with another second argument must give other dots.
        QVERIFY(LoginBackdrop::dots(40, 7) != dots);
        // Each bound starts at the opposite end, so the dots pull it to the real extreme.
        double minX = 1, maxX = 0;
        for (const auto &dot : dots) {
            QVERIFY(dot.x >= 0 && dot.x < 1);
            QVERIFY(dot.y >= 0.6 && dot.y < 0.9);
            QVERIFY(dot.radius >= 1 && dot.radius < 5);
            QVERIFY(dot.opacity >= 0.2 && dot.opacity < 0.7);
            minX = qMin(minX, dot.x);
            maxX = qMax(maxX, dot.x);
        }
        QVERIFY2(minX < 0.2 && maxX > 0.8, "spread over the full width");
        QCOMPARE(LoginBackdrop().dotList().size(), 40);
    }
};

QTEST_GUILESS_MAIN(LoginBackdropTest)
#include "login_backdrop_test.moc"
