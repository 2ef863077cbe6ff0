// The paging keys of lists and grids.
#include "presentation/navigation/list_keys.h"

#include <QTest>

class ListKeysTest : public QObject {
    Q_OBJECT

private slots:
    // The expected column is the row to move to, counted from 0. A result of -1 means the key
    // moves nothing.
    void target_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        // A page of 10 rows.
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 3 << 100 << 13;
        // 95 + 10 would be row 105, so the result is held at 99, the last of 100 rows.
        QTest::newRow("page down stops at the last") << int(Qt::Key_PageDown) << 95 << 100 << 99;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 25 << 100 << 15;
        QTest::newRow("page up stops at the first") << int(Qt::Key_PageUp) << 4 << 100 << 0;
        QTest::newRow("home") << int(Qt::Key_Home) << 42 << 100 << 0;
        QTest::newRow("end") << int(Qt::Key_End) << 42 << 100 << 99;
        // With no current row the page is counted from row 0, giving 10 and not -1 + 10 = 9.
        QTest::newRow("nothing current yet") << int(Qt::Key_PageDown) << -1 << 100 << 10;
        QTest::newRow("empty list") << int(Qt::Key_End) << -1 << 0 << -1;
        QTest::newRow("another key") << int(Qt::Key_Down) << 3 << 100 << -1;
    }
    void target() {
        QFETCH(int, key);
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(int, expected);
        QCOMPARE(ListKeys::target(key, current, count, 10), expected);
    }

    // The arguments are the view's extent, a row's extent and, for grids, the number of columns.
    // Partly visible rows are dropped: 600 / 250 holds 2 whole rows.
    void page() {
        QCOMPARE(ListKeys::page(560, 56), 10);
        QCOMPARE(ListKeys::page(600, 250, 5), 10); // two rows of five
        QCOMPARE(ListKeys::page(30, 56), 1);       // a view shorter than a row still moves
        // A row extent of 0 must still give a step of 1 and not divide by zero.
        QCOMPARE(ListKeys::page(500, 0), 1);
    }
};

QTEST_MAIN(ListKeysTest)
#include "list_keys_test.moc"
