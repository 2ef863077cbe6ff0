#pragma once

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QQmlEngine>
#include <QQuickPaintedItem>

// The splash screen's two decorative layers: pure drawing, no input. Their random parts come from a
// generator seeded with kSeed, so every run and every redraw draws the same picture.
class SplashBokehLayer : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr quint32 kSeed = 42;
    static constexpr int kDiscCount = 20;
    static constexpr int kDotCount = 60;

    // One drawn circle, in fractions of the area (x, y) and in pixels (radius).
    struct Circle {
        double x;
        double y;
        double radius;
        double opacity;
    };

    explicit SplashBokehLayer(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    const QList<Circle> &discs() const { return m_discs; }
    const QList<Circle> &dots() const { return m_dots; }

private:
    QList<Circle> m_discs; // blurred, lower half
    QList<Circle> m_dots;  // sharp, between 68% and 83% of the height
};

class SplashRayLayer : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr int kRayCount = 12;

    explicit SplashRayLayer(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    // Ray k's triangle in an area of the given size: the origin and its two far corners.
    static QPolygonF ray(int k, const QSizeF &size);
};
