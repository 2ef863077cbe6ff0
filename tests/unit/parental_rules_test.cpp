/*
 * Checks three rules for restricted content: which names count as restricted, how a PIN is stored
 * and compared, and which message a PIN change gives. The PIN is kept as a digest, so the change
 * rows pass a digest as the stored value and plain text for what the user types. An empty message
 * means the change is accepted.
 */
#include "core/utils/parental_rules.h"

#include <QTest>

class ParentalRulesTest : public QObject {
    Q_OBJECT
private slots:
    void restricted_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("restricted");
        QTest::newRow("adult in any case") << "Movies ADULT Night" << true;
        QTest::newRow("xxx inside a word") << "abcXxXdef" << true;
        QTest::newRow("18+") << "Late 18+ Cinema" << true;
        // The number needs its plus sign; otherwise ordinary titles containing 18 would be
        // restricted.
        QTest::newRow("18 alone") << "Top 18 hits" << false;
        QTest::newRow("ordinary") << "Sports HD" << false;
        QTest::newRow("empty") << "" << false;
    }
    void restricted() {
        QFETCH(QString, name);
        QFETCH(bool, restricted);
        QCOMPARE(ParentalRules::isRestricted(name), restricted);
    }

    void pinDigestAndComparison() {
        const QString stored = ParentalRules::digest(QStringLiteral("1234"));
        // Fixes the exact text that gets stored. If digest produced anything else, PINs saved
        // earlier would stop matching.
        QCOMPARE(stored, QStringLiteral("03ac674216f3e15c761ee1a5e255f067953623c8b388b4459e13f978d7c846f4"));
        QVERIFY(ParentalRules::pinMatches(QStringLiteral("1234"), stored));
        QVERIFY(!ParentalRules::pinMatches(QStringLiteral("4321"), stored));
        QVERIFY(!ParentalRules::pinMatches(QString(), stored));
        QVERIFY(ParentalRules::pinMatches(QStringLiteral("anything"), QString())); // no PIN set
    }

    // The checks of a PIN change, first failure first; the current PIN counts only once one is set.
    void pinChange_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("newPin");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("error");
        const QString set = ParentalRules::digest(QStringLiteral("1234"));
        QTest::newRow("first PIN") << ""
                                   << "ignored"
                                   << "42"
                                   << "42"
                                   << "";
        QTest::newRow("change") << set << "1234"
                                << "9876"
                                << "9876"
                                << "";
        // The new PIN and its confirmation differ here too, yet the wrong current PIN is what gets
        // reported, because it is checked first.
        QTest::newRow("wrong current") << set << "0000"
                                       << ""
                                       << "x"
                                       << "Incorrect PIN";
        QTest::newRow("empty new") << set << "1234"
                                   << ""
                                   << ""
                                   << "Please enter a new password";
        // The current PIN is right and both entries agree, so the length is the one thing left to
        // refuse.
        QTest::newRow("five digits") << set << "1234"
                                     << "12345"
                                     << "12345"
                                     << "PIN must be 1 to 4 digits";
        // Four characters is an allowed length, so this row fails on the digits rule alone.
        QTest::newRow("letters") << ""
                                 << ""
                                 << "abcd"
                                 << "abcd"
                                 << "PIN must be 1 to 4 digits";
        // Both entries are valid PINs by themselves; the comparison comes last.
        QTest::newRow("mismatch") << set << "1234"
                                  << "1111"
                                  << "1112"
                                  << "Passwords do not match";
    }
    void pinChange() {
        QFETCH(QString, stored);
        QFETCH(QString, current);
        QFETCH(QString, newPin);
        QFETCH(QString, confirmation);
        QFETCH(QString, error);
        QCOMPARE(ParentalRules::pinChangeError(stored, current, newPin, confirmation), error);
    }
};

// These rules are plain functions on strings, so the test runs without an application object or
// event loop.
QTEST_APPLESS_MAIN(ParentalRulesTest)
#include "parental_rules_test.moc"
