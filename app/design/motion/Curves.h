#pragma once

#include <QPointF>

namespace orvel::design {

// A cubic Bezier easing from (0, 0) to (1, 1) with control points (a, b) and (c, d).
double cubicEase(double a, double b, double c, double d, double t);

// Two cubic Bezier segments joined at `mid`: (0, 0) -a1, b1-> mid -a2, b2-> (1, 1); control points absolute.
struct ThreePointCubic {
    QPointF a1, b1, mid, a2, b2;
    double transform(double t) const;
};

// The page transition's fast-ease-in-to-slow-ease-out curve.
double fastEaseInToSlowEaseOut(double t);
// Its reverse form: 1 - f(1 - t).
double fastEaseInToSlowEaseOutFlipped(double t);

// 0 before `begin`, 1 after `end`, linear between.
double interval(double begin, double end, double t);

}  // namespace orvel::design
