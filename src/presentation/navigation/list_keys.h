#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where the paging keys lead in a list or a grid, the same in every screen: Page Up and Page Down
// move a page (the rows in view, times the columns of a grid), Home and End go to the first and
// the last row loaded.
class ListKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The row the key leads to from current, in a list of count rows; -1 for another key or an
    // empty list.
    Q_INVOKABLE static int target(int key, int current, int count, int page);
    // The rows of rowHeight that fit in viewHeight (one at least), times columns.
    Q_INVOKABLE static int page(double viewHeight, double rowHeight, int columns = 1);
    // Moves a ListView's or a GridView's currentIndex for a paging key and keeps the row in
    // sight; false for another key. A list's rows are rowHeight high; a grid's page is read from
    // its cells.
    Q_INVOKABLE static bool move(QObject *view, int key, double rowHeight = 0);
};
