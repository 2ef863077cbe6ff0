/*
 * Paints the splash's decoration with QPainter: a dark background with blurred discs, a line and
 * dots, a fan of rays, and a glow in the shape of a text. Circle positions are fractions of the
 * item and scale with it, while radii and blur are in pixels. The random circles are drawn up once
 * in the constructor, and paint() only reads them. The glow blurs its text in an alpha image and
 * uses that to mask a plain fill; its setters emit changed(), which schedules a repaint.
 */
#include "presentation/splash/splash_layers.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

#include <array>
#include <cmath>
#include <vector>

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

// One pass of a box blur of width 2 * half + 1 along a line of `count` values `step` apart.
void boxBlurLine(uchar *line, int count, int step, int half, std::vector<int> &scratch) {
    scratch.assign(std::size_t(count), 0);
    int sum = 0;
    const int width = 2 * half + 1;
    // Values beyond either end count as 0, so the blur fades out at the image's border.
    const auto at = [&](int i) { return i < 0 || i >= count ? 0 : int(line[i * step]); };
    for (int i = -half; i <= half; ++i)
        sum += at(i);
    for (int i = 0; i < count; ++i) {
        // Kept apart from the line until the end, because later windows still subtract and add its
        // unblurred values.
        scratch[std::size_t(i)] = sum / width;
        // Slides the window by one value instead of summing it again, so the cost per value does
        // not grow with the width. With half = 2, going from i = 0 to 1 adds value 3 and drops
        // value -2.
        sum += at(i + half + 1) - at(i - half);
    }
    for (int i = 0; i < count; ++i)
        line[i * step] = uchar(scratch[std::size_t(i)]);
}

// Three box widths whose passes together blur like a Gaussian of deviation sigma.
std::array<int, 3> boxHalves(double sigma) {
    // The width three equal boxes would need: a box of width w has the variance (w * w - 1) / 12,
    // and the variances of successive passes add up. For sigma 3.3 this is about 6.7.
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    // A width must be odd for the box to have a centre value, so 6 becomes 5 here and the upper
    // width is 7.
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // How many of the three passes take the lower width so that the total variance comes closest
    // to sigma squared. For sigma 3.3 it rounds 0.55 to 1, giving the widths 5, 7, 7 and the
    // halves 2, 3, 3.
    const double m =
        std::round((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4));
    std::array<int, 3> halves{};
    for (int i = 0; i < 3; ++i)
        halves[std::size_t(i)] = ((i < m ? lower : upper) - 1) / 2;
    return halves;
}
} // namespace

SplashBokehLayer::SplashBokehLayer(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    QRandomGenerator random(kSeed);
    for (int i = 0; i < kDiscCount; ++i) {
        // Discs and dots draw from one generator in turn, so one more or one fewer draw here
        // changes every circle after it.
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

    // The radius is the shorter side; farther out the gradient keeps its last colour.
    QRadialGradient background(QPointF(w / 2, h / 2), qMin(w, h));
    background.setColorAt(0, QColor(0x1A, 0x00, 0x00));
    background.setColorAt(1, QColor(0x0A, 0x0A, 0x0A));
    painter->fillRect(QRectF(0, 0, w, h), background);

    // A blurred disc: full colour inside, falling off over the blur radius around its edge.
    for (const Circle &disc : std::as_const(m_discs)) {
        const QPointF centre(disc.x * w, disc.y * h);
        const double outer = disc.radius + kDiscBlur;
        QRadialGradient blur(centre, outer);
        // Full colour ends kDiscBlur pixels inside the disc's edge, half the opacity falls on the
        // edge itself. A radius of 8 gives 3/13 and 8/13 of the outer radius; a radius below 5 has
        // no full core, hence the lower bound of 0.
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
    // Four pixels high around 70% of the height, where the rays also start.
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
    // Rays are 10 degrees apart and k = 6 points straight up, so k = 0 stands at -60 degrees and k
    // = 11 at +50.
    const double theta = qDegreesToRadians((k - 6) * 10.0);
    auto corner = [&](double phi) {
        // A point on an ellipse around the origin, reaching w to the sides and 0.8 h upwards.
        // Angle 0 gives y = -0.1 h, so the middle ray runs out past the top edge.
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
    // Runs upwards from half the height to the top edge; below its start the gradient keeps the
    // first colour, so the rays are strongest there.
    QLinearGradient fade(0, h / 2, 0, 0);
    fade.setColorAt(0, red(0.08));
    fade.setColorAt(1, red(0));
    painter->setBrush(fade);
    for (int k = 0; k < kRayCount; ++k)
        painter->drawPolygon(ray(k, size()));
}

SplashTextGlow::SplashTextGlow(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    connect(this, &SplashTextGlow::changed, this, [this] { update(); });
}

void SplashTextGlow::setText(const QString &text) {
    if (text != m_text) {
        m_text = text;
        Q_EMIT changed();
    }
}

void SplashTextGlow::setFont(const QFont &font) {
    if (font != m_font) {
        m_font = font;
        Q_EMIT changed();
    }
}

void SplashTextGlow::setColor(const QColor &color) {
    if (color != m_color) {
        m_color = color;
        Q_EMIT changed();
    }
}

void SplashTextGlow::setRadius(int radius) {
    if (radius != m_radius) {
        m_radius = qMax(0, radius);
        Q_EMIT changed();
    }
}

QImage SplashTextGlow::render(const QSize &size) const {
    // One byte per pixel, so the blur can work on the coverage directly. A new QImage is not
    // initialised, hence the fill.
    QImage shape(size, QImage::Format_Alpha8);
    shape.fill(0);
    {
        // The inner scope ends this painter before the pixels are changed directly below.
        QPainter p(&shape);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(m_font);
        p.setPen(Qt::white);
        p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, m_text);
    }
    // The deviation Qt's own glow gives a radius.
    const double sigma = (m_radius + 1) / 3.3333;
    if (m_radius > 0) {
        std::vector<int> scratch;
        for (const int half : boxHalves(sigma)) {
            for (int y = 0; y < size.height(); ++y)
                boxBlurLine(shape.scanLine(y), size.width(), 1, half, scratch);
            // Columns step by bytesPerLine(), not by the width, because QImage pads each line to a
            // multiple of four bytes: 101 pixels take 104.
            for (int x = 0; x < size.width(); ++x)
                boxBlurLine(shape.bits() + x, size.height(), int(shape.bytesPerLine()), half, scratch);
        }
    }
    QImage glow(size, QImage::Format_ARGB32_Premultiplied);
    QColor opaque = m_color;
    // The colour's own alpha is left out here and applied once, as the painter's opacity in
    // paint().
    opaque.setAlpha(255);
    glow.fill(opaque);
    QPainter p(&glow);
    // Keeps the fill only in proportion to the alpha of the blurred shape.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, shape);
    return glow;
}

void SplashTextGlow::paint(QPainter *painter) {
    const QSize size = boundingRect().size().toSize();
    if (size.isEmpty() || m_text.isEmpty())
        return;
    painter->setOpacity(m_color.alphaF());
    painter->drawImage(0, 0, render(size));
}
