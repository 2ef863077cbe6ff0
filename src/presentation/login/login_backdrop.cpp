/*
 * Produces dots from a seeded generator and hands them out either as typed values or as variant
 * maps for QML. Both public routes share makeDots(), so equal arguments give equal patterns.
 */
#include "presentation/login/login_backdrop.h"

#include <QVariantMap>

#include <random>

namespace {

// Each dot uses four draws in the order x, y, radius, opacity; reordering them changes the whole
// pattern. A smaller count gives the first dots of the larger pattern.
QList<LoginBackdrop::Dot> makeDots(int count, quint32 seed, double top, double bottom, double minOpacity,
                                   double maxOpacity) {
    // mt19937's output is fixed by the standard (unlike the library's distributions), so the
    // pattern does not depend on the compiler.
    std::mt19937 generator(seed);
    // Dividing a 32-bit output by 2^32 gives 0 up to but not including 1. A draw of 0.5 in the
    // band 0.6 to 0.9 gives y = 0.75, and as radius it gives 3.
    auto next = [&generator] { return double(generator()) / 4294967296.0; };
    QList<LoginBackdrop::Dot> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        LoginBackdrop::Dot dot;
        dot.x = next();
        dot.y = top + (bottom - top) * next();
        dot.radius = 1.0 + 4.0 * next();
        dot.opacity = minOpacity + (maxOpacity - minOpacity) * next();
        out.append(dot);
    }
    return out;
}

QVariantList toVariants(const QList<LoginBackdrop::Dot> &dots) {
    QVariantList out;
    for (const LoginBackdrop::Dot &dot : dots) {
        out.append(QVariantMap{{QStringLiteral("x"), dot.x},
                               {QStringLiteral("y"), dot.y},
                               {QStringLiteral("radius"), dot.radius},
                               {QStringLiteral("opacity"), dot.opacity}});
    }
    return out;
}

} // namespace

QList<LoginBackdrop::Dot> LoginBackdrop::dots(int count, quint32 seed) {
    return makeDots(count, seed, 0.6, 0.9, 0.2, 0.7);
}

QVariantList LoginBackdrop::dotList() const {
    return toVariants(dots());
}

QVariantList LoginBackdrop::pattern(int count, quint32 seed, double top, double bottom, double minOpacity,
                                    double maxOpacity) {
    return toVariants(makeDots(count, seed, top, bottom, minOpacity, maxOpacity));
}
