/*
 * Gives springs and linear moves in closed form: position and velocity are calculated straight
 * from the time, so x, dx and isDone can be asked for any time in any order. The SpringSimulation
 * constructor solves the motion once, picking one of three forms by the damping, and the other
 * methods evaluate that solution. Displacement is measured from the end value, so the spring
 * decays towards 0 and x adds the end back.
 */
#include "design/motion/Spring.h"

#include <algorithm>
#include <cmath>

namespace orvel::design {

SpringSimulation::SpringSimulation(SpringDescription spring, double start, double end, double velocity,
                                   Tolerance tolerance)
    : end_(end), tolerance_(tolerance) {
    const double m = spring.mass, c = spring.damping, k = spring.stiffness;
    const double y0 = start - end;
    // The sign selects the form: kSpringMotion gives about 2160 - 2160, critical, and kSwipeSpring
    // about 1834 - 2480 = -646, under-damped.
    const double cmk = c * c - 4 * m * k;
    // Damping given to 12 decimals counts as critical: the exact root difference would be noise.
    if (std::abs(cmk) <= 1e-9 * c * c) {
        kind_ = Kind::Critical;
        r1_ = -c / (2 * m);
        c1_ = y0;
        c2_ = velocity - r1_ * y0;
    } else if (cmk > 0) {
        kind_ = Kind::Over;
        r1_ = (-c - std::sqrt(cmk)) / (2 * m);
        r2_ = (-c + std::sqrt(cmk)) / (2 * m);
        // Solves c1_ + c2_ = y0 and r1_ * c1_ + r2_ * c2_ = velocity, so that both the position
        // and the speed at t = 0 match the arguments.
        c2_ = (velocity - r1_ * y0) / (r2_ - r1_);
        c1_ = y0 - c2_;
    } else {
        kind_ = Kind::Under;
        r1_ = -c / (2 * m);               // decay
        r2_ = std::sqrt(-cmk) / (2 * m);  // angular frequency
        c1_ = y0;
        c2_ = (velocity - r1_ * y0) / r2_;
    }
}

double SpringSimulation::displacement(double t) const {
    switch (kind_) {
        case Kind::Critical:
            return (c1_ + c2_ * t) * std::exp(r1_ * t);
        case Kind::Over:
            return c1_ * std::exp(r1_ * t) + c2_ * std::exp(r2_ * t);
        case Kind::Under:
            return std::exp(r1_ * t) * (c1_ * std::cos(r2_ * t) + c2_ * std::sin(r2_ * t));
    }
    return 0;
}

double SpringSimulation::x(double t) const { return end_ + displacement(t); }

double SpringSimulation::dx(double t) const {
    switch (kind_) {
        case Kind::Critical: {
            const double e = std::exp(r1_ * t);
            return r1_ * (c1_ + c2_ * t) * e + c2_ * e;
        }
        case Kind::Over:
            return c1_ * r1_ * std::exp(r1_ * t) + c2_ * r2_ * std::exp(r2_ * t);
        case Kind::Under: {
            const double e = std::exp(r1_ * t);
            const double cs = std::cos(r2_ * t), sn = std::sin(r2_ * t);
            return e * (r2_ * c2_ * cs - r2_ * c1_ * sn) + r1_ * e * (c2_ * sn + c1_ * cs);
        }
    }
    return 0;
}

bool SpringSimulation::isDone(double t) const {
    // Both tests are needed: an oscillating spring crosses its end at speed, and stands still for
    // a moment at each turning point away from it.
    return std::abs(displacement(t)) < tolerance_.distance && std::abs(dx(t)) < tolerance_.velocity;
}

LinearSimulation::LinearSimulation(double start, double end, double seconds)
    : start_(start), end_(end), seconds_(std::max(0.0, seconds)) {}

double LinearSimulation::x(double t) const {
    // A duration of 0 must return here, before the division below; it puts the value at the end at
    // once.
    if (seconds_ <= 0 || t >= seconds_) return end_;
    return start_ + (end_ - start_) * std::max(0.0, t) / seconds_;
}

double LinearSimulation::dx(double t) const {
    if (seconds_ <= 0 || t >= seconds_) return 0;
    return (end_ - start_) / seconds_;
}

}  // namespace orvel::design
