#include "presentation/login/login_backdrop.h"

#include <QVariantMap>

#include <random>

QList<LoginBackdrop::Dot> LoginBackdrop::dots(int count, quint32 seed) {
    // mt19937's output is fixed by the standard (unlike the library's distributions), so the
    // pattern does not depend on the compiler.
    std::mt19937 generator(seed);
    auto next = [&generator] { return double(generator()) / 4294967296.0; };
    QList<Dot> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        Dot dot;
        dot.x = next();
        dot.y = 0.6 + 0.3 * next();
        dot.radius = 1.0 + 4.0 * next();
        dot.opacity = 0.2 + 0.5 * next();
        out.append(dot);
    }
    return out;
}

QVariantList LoginBackdrop::dotList() const {
    QVariantList out;
    for (const Dot &dot : dots()) {
        out.append(QVariantMap{{QStringLiteral("x"), dot.x},
                               {QStringLiteral("y"), dot.y},
                               {QStringLiteral("radius"), dot.radius},
                               {QStringLiteral("opacity"), dot.opacity}});
    }
    return out;
}
