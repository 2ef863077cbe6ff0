#include "presentation/splash/splash_layers.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

namespace {
const QColor kRed(0xCC, 0x00, 0x00);
constexpr double kDiscBlur = 5.0;

QColor red(double opacity) {
    QColor c = kRed;
    c.setAlphaF(float(opacity));
    return c;
}

double between(QRandomGenerator &random, double low, double high) {
    return low + random.generateDouble() * (high - low);
}
} // namespace

SplashBokehLayer::SplashBokehLayer(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    QRandomGenerator random(kSeed);
    for (int i = 0; i < kDiscCount; ++i) {
        const double x = random.generateDouble();
        const double y = between(random, 0.5, 1.0);
        const double radius = between(random, 2.0, 8.0);
        const double opacity = between(random, 0.2, 0.7);
        m_discs.append({x, y, radius, opacity});
    }
    for (int i = 0; i < kDotCount; ++i) {
        const double x = random.generateDouble();
        const double y = between(random, 0.68, 0.83);
        const double radius = between(random, 1.0, 3.0);
        const double opacity = between(random, 0.2, 0.8);
        m_dots.append({x, y, radius, opacity});
    }
}

void SplashBokehLayer::paint(QPainter *painter) {
    const double w = width();
    const double h = height();
    if (w <= 0 || h <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);

    QRadialGradient background(QPointF(w / 2, h / 2), qMin(w, h));
    background.setColorAt(0, QColor(0x1A, 0x00, 0x00));
    background.setColorAt(1, QColor(0x0A, 0x0A, 0x0A));
    painter->fillRect(QRectF(0, 0, w, h), background);

    // A blurred disc: full colour inside, falling off over the blur radius around its edge.
    for (const Circle &disc : std::as_const(m_discs)) {
        const QPointF centre(disc.x * w, disc.y * h);
        const double outer = disc.radius + kDiscBlur;
        QRadialGradient blur(centre, outer);
        const double edge = qMax(0.0, (disc.radius - kDiscBlur) / outer);
        blur.setColorAt(0, red(disc.opacity));
        blur.setColorAt(edge, red(disc.opacity));
        blur.setColorAt(disc.radius / outer, red(disc.opacity / 2));
        blur.setColorAt(1, red(0));
        painter->setBrush(blur);
        painter->drawEllipse(centre, outer, outer);
    }

    QLinearGradient line(0, 0, w, 0);
    line.setColorAt(0, red(0));
    line.setColorAt(0.5, red(0.6));
    line.setColorAt(1, red(0));
    painter->fillRect(QRectF(0, 0.7 * h - 2, w, 4), line);

    for (const Circle &dot : std::as_const(m_dots)) {
        painter->setBrush(red(dot.opacity));
        painter->drawEllipse(QPointF(dot.x * w, dot.y * h), dot.radius, dot.radius);
    }
}

SplashRayLayer::SplashRayLayer(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

QPolygonF SplashRayLayer::ray(int k, const QSizeF &size) {
    const double w = size.width();
    const double h = size.height();
    const QPointF origin(w / 2, 0.7 * h);
    const double theta = qDegreesToRadians((k - 6) * 10.0);
    auto corner = [&](double phi) {
        return QPointF(w / 2 + w * std::sin(phi), 0.7 * h - 0.8 * h * std::cos(phi));
    };
    return QPolygonF({origin, corner(theta - 0.04), corner(theta + 0.04)});
}

void SplashRayLayer::paint(QPainter *painter) {
    const double h = height();
    if (width() <= 0 || h <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QLinearGradient fade(0, h / 2, 0, 0);
    fade.setColorAt(0, red(0.08));
    fade.setColorAt(1, red(0));
    painter->setBrush(fade);
    for (int k = 0; k < kRayCount; ++k)
        painter->drawPolygon(ray(k, size()));
}
