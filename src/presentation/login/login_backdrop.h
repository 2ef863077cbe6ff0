#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The login screen's decorative red dots: a pseudo-random sequence from a fixed seed, so the
// pattern is the same on every start. Positions are fractions of the screen: the full width, the
// band from 60 % to 90 % of the height.
class LoginBackdrop : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList dots READ dotList CONSTANT)
public:
    static constexpr int kDotCount = 40;
    static constexpr quint32 kSeed = 42;

    struct Dot {
        double x = 0;       // 0..1 of the width
        double y = 0;       // 0.6..0.9 of the height
        double radius = 1;  // 1..5
        double opacity = 0; // 0.2..0.7
        bool operator==(const Dot &) const = default;
    };

    using QObject::QObject;

    static QList<Dot> dots(int count = kDotCount, quint32 seed = kSeed);
    // Each dot as {x, y, radius, opacity}.
    QVariantList dotList() const;

    // The same kind of pattern for other screens: `count` dots from `seed`, across the full width,
    // between `top` and `bottom` (fractions of the height), radius 1..5, opacity between the two
    // given; each as {x, y, radius, opacity}.
    Q_INVOKABLE static QVariantList pattern(int count, quint32 seed, double top, double bottom,
                                            double minOpacity, double maxOpacity);
};
