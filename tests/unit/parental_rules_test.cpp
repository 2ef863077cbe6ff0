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
        QCOMPARE(stored, QStringLiteral("03ac674216f3e15c761ee1a5e255f067953623c8b388b4459e13f978d7c846f4"));
        QVERIFY(ParentalRules::pinMatches(QStringLiteral("1234"), stored));
        QVERIFY(!ParentalRules::pinMatches(QStringLiteral("4321"), stored));
        QVERIFY(!ParentalRules::pinMatches(QString(), stored));
        QVERIFY(ParentalRules::pinMatches(QStringLiteral("anything"), QString())); // no PIN set
    }
};

QTEST_APPLESS_MAIN(ParentalRulesTest)
#include "parental_rules_test.moc"
