/*
 * Evaluates easing curves that map progress to eased progress. cubicEase first solves the x
 * polynomial for the curve parameter, then evaluates y there; the three-point curve rescales one
 * of its halves to the unit square and reuses cubicEase. Input outside 0 to 1 gives 0 or 1.
 */
#include "design/motion/Curves.h"

#include <algorithm>
#include <cmath>

namespace orvel::design {
namespace {

double bezier(double p1, double p2, double u) {
    // Endpoints 0 and 1.
    const double v = 1 - u;
    // The start point's term is 0 and drops out. With p1 = 0, p2 = 1 and u = 0.5 this is 0.375 +
    // 0.125 = 0.5.
    return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
}

// Solves x(u) = t for u by bisection on the monotone x component.
double solveU(double p1, double p2, double t) {
    // Needs x to rise with u, which holds while both control x values lie within 0 to 1. Sixty
    // halvings bound the loop if the tolerance is not met sooner.
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        const double x = bezier(p1, p2, mid);
        if (std::abs(x - t) < 1e-9) return mid;
        (x < t ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

constexpr ThreePointCubic kFastEaseInToSlowEaseOut{
    {0.056, 0.024}, {0.108, 0.3085}, {0.198, 0.541}, {0.3655, 1.0}, {0.5465, 0.989}};

}  // namespace

double cubicEase(double a, double b, double c, double d, double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return bezier(b, d, solveU(a, c, t));
}

double ThreePointCubic::transform(double t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // With mid at (0.198, 0.541), t = 0.599 falls in the second half: (0.599 - 0.198) / 0.802 =
    // 0.5 locally, and the result is 0.541 + local * 0.459.
    const bool first = t < mid.x();
    const double sx = first ? mid.x() : 1 - mid.x();
    const double sy = first ? mid.y() : 1 - mid.y();
    const double ox = first ? 0 : mid.x();
    const double oy = first ? 0 : mid.y();
    const QPointF p = first ? a1 : a2;
    const QPointF q = first ? b1 : b2;
    const double local =
        cubicEase((p.x() - ox) / sx, (p.y() - oy) / sy, (q.x() - ox) / sx, (q.y() - oy) / sy, (t - ox) / sx);
    return oy + local * sy;
}

double fastEaseInToSlowEaseOut(double t) { return kFastEaseInToSlowEaseOut.transform(t); }

double fastEaseInToSlowEaseOutFlipped(double t) { return 1 - fastEaseInToSlowEaseOut(1 - t); }

double interval(double begin, double end, double t) {
    // Both checks precede the division, so equal bounds act as a step and never divide by zero.
    // From 0.2 to 0.6, t = 0.3 gives 0.25.
    if (t <= begin) return 0;
    if (t >= end) return 1;
    return (t - begin) / (end - begin);
}

}  // namespace orvel::design
