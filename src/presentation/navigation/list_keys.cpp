/*
 * Moves the selection of a list or grid by keyboard. move() reads the view's geometry by property
 * name, page() turns it into a step, and target() picks the index that is written back and
 * scrolled to.
 */
#include "presentation/navigation/list_keys.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

int ListKeys::target(int key, int current, int count, int page) {
    if (count <= 0)
        return -1;
    // A current of -1 counts as row 0: with 10 rows and a page of 4, Page Down leads to 4, and
    // from 8 it stops at 9.
    const int from = std::clamp(current, 0, count - 1);
    page = std::max(1, page);
    switch (key) {
    case Qt::Key_PageUp:
        return std::max(0, from - page);
    case Qt::Key_PageDown:
        return std::min(count - 1, from + page);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    default:
        return -1;
    }
}

bool ListKeys::move(QObject *view, int key, double rowHeight) {
    if (!view)
        return false;
    const double height = view->property("height").toDouble();
    // A ListView has no cellHeight, so an invalid value marks the view as a list.
    const QVariant cellHeight = view->property("cellHeight");
    int rows = 0;
    if (cellHeight.isValid()) {
        const double cellWidth = view->property("cellWidth").toDouble();
        const int columns = cellWidth > 0 ? int(view->property("width").toDouble() / cellWidth) : 1;
        rows = page(height, cellHeight.toDouble(), columns);
    } else {
        rows = page(height, rowHeight);
    }
    const int to = target(key, view->property("currentIndex").toInt(), view->property("count").toInt(), rows);
    if (to < 0)
        return false;
    view->setProperty("currentIndex", to);
    constexpr int kContain = 4; // the same in ListView's and GridView's PositionMode
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, to), Q_ARG(int, kContain));
    return true;
}

int ListKeys::page(double viewHeight, double rowHeight, int columns) {
    // A view 450 high with rows of 100 holds 4 whole rows; 3 columns make the page 12.
    const int rows = rowHeight > 0 ? int(std::floor(viewHeight / rowHeight)) : 1;
    return std::max(1, rows) * std::max(1, columns);
}
