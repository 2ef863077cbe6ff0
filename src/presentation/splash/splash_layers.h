#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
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

// A soft glow of a text: the text's shape blurred by `radius` pixels (a Gaussian, approximated by
// three box blurs) in `color`, its alpha included, centred in the item. Drawn once on the CPU per
// size: the same effect as a shader took Mesa's software renderer close to two seconds to compile.
class SplashTextGlow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text MEMBER m_text WRITE setText NOTIFY changed)
    Q_PROPERTY(QFont font MEMBER m_font WRITE setFont NOTIFY changed)
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY changed)
    Q_PROPERTY(int radius MEMBER m_radius WRITE setRadius NOTIFY changed)
public:
    explicit SplashTextGlow(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    void setText(const QString &text);
    void setFont(const QFont &font);
    void setColor(const QColor &color);
    void setRadius(int radius);

    // The glow of the item's text on a transparent picture of `size`.
    QImage render(const QSize &size) const;

Q_SIGNALS:
    void changed();

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    int m_radius = 0;
};
