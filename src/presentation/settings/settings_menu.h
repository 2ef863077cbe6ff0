#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The settings screen's layout rules: the size of its buttons and where the arrow keys lead in
// their wrapped rows; and the version line under them.
class SettingsMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
public:
    using QObject::QObject;

    static QString versionLine(); // "Velomar TV 0.9.0"

    // "tv": 180 × 140; otherwise 160 × 120 from 600 px of width, 130 × 100 below.
    Q_INVOKABLE static QSizeF buttonSize(const QString &deviceType, double screenWidth);
    // The button an arrow key moves to from `index`, with `perRow` buttons a row (the last row may
    // be shorter); `index` itself at an edge.
    Q_INVOKABLE static int neighbour(int index, int key, int perRow, int count);
};
