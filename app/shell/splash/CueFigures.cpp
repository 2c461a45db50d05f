/*
 * Computes where each splash particle sits for a given figure and moment, with its alpha and
 * scale. The entry point builds a frame from the canvas size and the figure's age, then hands over
 * to one function per figure. A particle's role picks the part, while along and across place it
 * within that part. Nothing is stored between calls, so the same inputs give the same point. Y
 * grows downwards, so positive angles turn clockwise.
 */
#include "shell/splash/CueFigures.h"

#include <cmath>

#include "shell/splash/SplashMath.h"

namespace orvel::shell {

using namespace splash;

namespace {

// The frame a figure is laid out in.
struct Frame {
    double g;   // figure size
    double cx;  // canvas centre
    double cy;
    double tau;  // the figure's age
};

// Callers pass a square root as the distance, which spreads particles evenly over the disc instead
// of crowding its centre.
QPointF discPoint(double angle, double distance) { return {std::cos(angle) * distance, std::sin(angle) * distance}; }

// Role bands are tested in order: outline below 0.28, sides below 0.34, antenna below 0.39, mouth
// from 0.85, and the eyes take what remains between.
FigurePoint robot(const CueParticle& p, const Frame& f) {
    const double g = f.g;
    const double hy = f.cy + 0.04 * g;
    const double role = p.role;
    if (role < 0.28) {
        const QPointF q = pointOnRoundedRect(p.along, 0.78 * g, 0.62 * g, 0.16 * g);
        return {f.cx + q.x(), hy + q.y(), 0.9, 0.9};
    }
    if (role < 0.34) {
        const double side = p.along >= 0.5 ? 1 : -1;
        // The half of along that chose the side is stretched back to a full walk: 0.75 gives the
        // right side at fraction 0.5.
        const QPointF q = pointOnRoundedRect(floorMod(p.along, 0.5) * 2, 0.07 * g, 0.2 * g, 0.03 * g);
        return {f.cx + side * 0.44 * g + q.x(), hy + q.y(), 0.8, 0.85};
    }
    if (role < 0.39) {
        // The upper 40% of along fills the antenna's tip, whose alpha pulses between 0.1 and 1;
        // the rest forms the stem, starting at the head's top edge.
        if (p.along >= 0.6) {
            const QPointF q = discPoint(p.across * kTurn, std::sqrt((p.along - 0.6) / 0.4) * 0.035 * g);
            return {f.cx + q.x(), hy - 0.44 * g + q.y(), 0.45 * std::sin(6 * f.tau) + 0.55, 1.0};
        }
        return {f.cx + (p.across - 0.5) * 3, hy - 0.31 * g - p.along / 0.6 * 0.1 * g, 0.85, 0.85};
    }
    if (role >= 0.85) {
        // Angles from 25 to 155 degrees lie below the centre, which makes the arc a smile.
        const double l = degrees(p.along * 130 + 25);
        return {f.cx + std::cos(l) * 0.176 * g * (0.1 * std::sin(2 * f.tau) + 0.9),
                hy + 0.06 * g + std::sin(l) * 0.112 * g + (p.across - 0.5) * 0.012 * g, 0.95, 0.9};
    }
    const bool left = role < 0.62;
    const double side = left ? -1 : 1;
    // Rescales the eye's own band to 0..1, so role 0.505 gives 0.5; below 0.55 the particle joins
    // the ring, above it the pupil.
    const double k = left ? (role - 0.39) / 0.23 : (role - 0.62) / 0.23;
    const double ex = f.cx + side * 0.17 * g;
    const double ey = hy - 0.07 * g;
    const double n = p.along * kTurn;
    // Stays at 1 except within 0.1 s of one moment in each 1.7 s cycle, where it dips to 0.1; the
    // first dip is at age 1.1 s. It scales vertical distances only, so the eye flattens.
    const double blink = 1 - 0.9 * std::max(1 - std::abs(floorMod(0.3 + f.tau, 1.7) - 1.4) / 0.1, 0.0);
    if (k >= 0.55) {
        const double rho = std::sqrt(p.across) * 0.05 * g;
        return {ex + 0.045 * g * std::sin(1.4 * f.tau) + std::cos(n) * rho,
                ey + (0.02 * g * std::sin(2.1 * f.tau + 1) + std::sin(n) * rho) * blink, 1.0, 0.95};
    }
    const double rho = 0.115 * g + (p.across - 0.5) * 0.012 * g;
    return {ex + std::cos(n) * rho, ey + std::sin(n) * rho * blink, 0.9, 0.9};
}

// Up to role 0.74 the particle is on the rippling outline, up to 0.84 on the tail, and beyond that
// in one of three dots.
FigurePoint bubble(const CueParticle& p, const Frame& f, double t) {
    const double g = f.g;
    if (p.role <= 0.74) {
        const QPointF q = pointOnRoundedRect(p.along, 0.86 * g, 0.56 * g, 0.16 * g);
        return {f.cx + q.x(), f.cy + q.y() + 1.5 * std::sin(2 * t + 12 * p.along), 0.95, 0.9};
    }
    if (p.role <= 0.84) {
        const double left = f.cx - 0.43 * g;
        const double bottom = f.cy + 0.28 * g;
        const QPointF footA(left + 0.144 * g, bottom);
        const QPointF tip(left - 0.02 * g, bottom + 0.14 * g);
        const QPointF footB(left + 0.274 * g, bottom);
        // Two straight strokes meet at the tip: along 0.25 is halfway down the first, 0.75 halfway
        // up the second.
        const QPointF q =
            p.along < 0.5 ? footA + (tip - footA) * (2 * p.along) : tip + (footB - tip) * (2 * (p.along - 0.5));
        return {q.x(), q.y(), 0.95, 0.9};
    }
    // Role 0.9 gives 0.06 / 0.16 * 3 = 1.125, so dot 1, the middle one; the cap keeps the index at
    // 2 even for role 1.
    const int n = std::min(static_cast<int>(std::floor((p.role - 0.84) / 0.16 * 3)), 2);
    // Each dot trails the one before by 0.9 / 6 = 0.15 s and rests on the baseline while its sine
    // is negative.
    const double lift = std::max(std::sin(6 * t - 0.9 * n), 0.0) * g;
    const QPointF q = discPoint(p.across * kTurn, std::sqrt(p.along) * 0.035 * g);
    return {f.cx + (n - 1) * 0.15 * g + q.x(), f.cy - 0.05 * lift + q.y(), 1.0, 0.9};
}

FigurePoint call(const CueParticle& p, const Frame& f) {
    const double g = f.g;
    const double mx = f.cx - 0.1 * g;
    const double my = f.cy + 0.065 * g;
    if (p.role >= 0.66) {
        const double outer = p.role >= 0.83 ? 1 : 0;
        // From -78 to -10 degrees, so both waves open to the upper right.
        const double a = degrees(p.along * 68 - 78);
        const double rho = (0.38 + 0.1 * outer) * g + (p.across - 0.5) * 0.022 * g;
        return {mx + std::cos(a) * rho, my + std::sin(a) * rho,
                0.35 + 0.65 * std::max(std::sin(5 * f.tau - 1.3 * outer), 0.0), 0.9};
    }
    double px;
    double py;
    if (p.role < 0.3) {
        const double a = degrees(p.along * 110 + 80);
        const double rho = 0.25 * g + (p.across - 0.5) * 0.06 * g;
        px = std::cos(a) * rho;
        py = std::sin(a) * rho;
    } else {
        // The two end pieces sit at 80 and 190 degrees, exactly where the handset's arc begins and
        // ends; changing one needs the other changed too.
        const double a = degrees(p.role >= 0.48 ? 190 : 80);
        const double v = 0.285 * g - p.along * 0.16 * g;
        const double w = (p.across - 0.5) * 0.11 * g;
        px = std::cos(a) * v - std::sin(a) * w;
        py = std::sin(a) * v + std::cos(a) * w;
    }
    const double q = floorMod(f.tau, 1.4);
    // Shakes for the first 0.6 s of every 1.4 s; the half-sine envelope is zero at both ends of
    // the shake, so the handset doesn't jump.
    const double delta = q < 0.6 ? 0.07 * std::sin(28 * f.tau) * std::sin(kPi * q / 0.6) : 0.0;
    const double c = std::cos(delta);
    const double s = std::sin(delta);
    // Turns the point about a pivot at (-0.13g, 0.13g) from the figure's middle, which is why the
    // offsets are added and taken off around the rotation.
    return {mx - 0.13 * g + (px + 0.13 * g) * c - (py - 0.13 * g) * s,
            my + 0.13 * g + (px + 0.13 * g) * s + (py - 0.13 * g) * c, 1.0, 0.9};
}

FigurePoint lock(const CueParticle& p, const Frame& f) {
    const double g = f.g;
    const double by = f.cy + 0.12 * g;
    // Goes from 0 to 1 between ages 0.35 s and 0.75 s; the shackle drops by 0.09g over that time.
    const double closed = smoothstep(clamp01((f.tau - 0.35) / 0.4));
    if (p.role < 0.5) {
        const QPointF q = pointOnRoundedRect(p.along, 0.52 * g, 0.4 * g, 0.07 * g);
        return {f.cx + q.x(), by + q.y(), 0.95, 0.9};
    }
    if (p.role < 0.82) {
        const double top = by - 0.2 * g;
        const double leg = 0.08 * g;
        const double arch = 0.15 * kPi * g;
        // Distance along the whole shackle, two legs plus a half circle, so particles are equally
        // dense on straight and curved parts.
        const double n = p.along * (0.16 * g + 0.15 * kPi * g);
        double x;
        double y;
        if (n < leg) {
            x = f.cx - 0.15 * g;
            y = top - n;
        } else if (n >= leg + arch) {
            x = f.cx + 0.15 * g;
            y = top - leg + (n - leg - arch);
        } else {
            // Starts at half a turn, where the left leg ended, and runs over the top to the right
            // leg.
            const double a = (n - leg) / (0.15 * g) + kPi;
            x = f.cx + 0.15 * g * std::cos(a);
            y = top - leg + 0.15 * g * std::sin(a);
        }
        return {x + (p.across - 0.5) * 3, y - 0.09 * g * (1 - closed), 0.95, 0.9};
    }
    // Holds 0.6 while open, then pulses between 0.68 and 1 once closed.
    const double keyhole = closed * 0.4 * (0.4 * std::sin(4 * f.tau) + 0.6) + 0.6;
    if (p.role < 0.94) {
        const QPointF q = discPoint(p.across * kTurn, std::sqrt(p.along) * 0.045 * g);
        return {f.cx + q.x(), by - 0.03 * g + q.y(), keyhole, 0.9};
    }
    return {f.cx + (p.across - 0.5) * 0.035 * g, by - 0.01 * g + p.along * 0.1 * g, keyhole, 0.9};
}

FigurePoint vortex(const CueParticle& p, const Frame& f, double t, double w, double h, double spread) {
    // The narrow bottom (along 0) spins at 5.2 rad/s and the wide top at about half that. Spread
    // multiplies the whole age, so changing it mid-figure shifts the angle at once.
    const double angle = p.across * kTurn + f.tau * (5.2 - 2.6 * p.along) * spread;
    const double rho = (0.34 * p.along + 0.04) * f.g;
    const double x = f.cx + std::cos(angle) * rho + std::sin(1.3 * t + 3 * p.along) * w * 0.03 * p.along;
    const double y = f.cy + (0.5 - p.along) * h * 0.42 + std::sin(angle) * rho * 0.16;
    // Ranges from 0.1 at the back of the turn to 1 at the front, making front particles brighter
    // and larger.
    const double near = 0.45 * std::sin(angle) + 0.55;
    return {x, y, 0.55 * near + 0.45, 0.4 * near + 0.75};
}

FigurePoint flow(const CueParticle& p, const Frame& f, double t, double w, double h) {
    // Staggers the crossing: along 0 sets off at age 0.65 s, while along near 1 is already under
    // way at age 0.
    const double s = clamp01((f.tau - 0.1 + (p.along - 0.5) * 1.1) / 1.6);
    const double k = 2 - 2 * s;
    const double e = s < 0.5 ? 4 * s * s * s : 1 - k * k * k / 2;
    // The eased progress spans -0.08w to 1.08w, so particles enter and leave outside the canvas.
    const double x = (1.16 * e - 0.08) * w;
    const double y = f.cy + (p.across - 0.5) * h * 0.22 + std::sin(0.012 * x + 2.2 * t + 6 * p.role) * h * 0.05;
    return {x, y, 0.85, 1.0};
}

FigurePoint line(const CueParticle& p, const Frame& f, double t, double w, double h) {
    return {(0.88 * p.along + 0.06) * w, f.cy + std::sin(14 * p.along - 5 * t) * h * 0.018 + (p.across - 0.5) * 4, 1.0,
            0.9};
}

}  // namespace

// Walks the perimeter by subtracting each side and quarter arc in turn until the remaining
// distance falls within one.
QPointF pointOnRoundedRect(double f, double w, double h, double rho) {
    const double straightW = w - 2 * rho;
    const double straightH = h - 2 * rho;
    const double arc = kPi * rho / 2;
    double s = f * (2 * straightW + 2 * straightH + 2 * kPi * rho);
    const double hw = w / 2;
    const double hh = h / 2;
    auto onArc = [rho](double cx, double cy, double fromDeg, double along) {
        // With square corners the angle stays at its start, avoiding a division by zero.
        const double a = degrees(fromDeg) + (rho > 0 ? along / rho : 0);
        return QPointF(cx + std::cos(a) * rho, cy + std::sin(a) * rho);
    };
    if (s <= straightW) return {-hw + rho + s, -hh};
    s -= straightW;
    if (s <= arc) return onArc(hw - rho, -hh + rho, -90, s);
    s -= arc;
    if (s <= straightH) return {hw, -hh + rho + s};
    s -= straightH;
    if (s <= arc) return onArc(hw - rho, hh - rho, 0, s);
    s -= arc;
    if (s <= straightW) return {hw - rho - s, hh};
    s -= straightW;
    if (s <= arc) return onArc(-hw + rho, hh - rho, 90, s);
    s -= arc;
    if (s <= straightH) return {-hw, hh - rho - s};
    s -= straightH;
    if (s <= arc) return onArc(-hw + rho, -hh + rho, 180, s);
    // Catches a distance left over by rounding, or a fraction above 1, and closes the loop at the
    // starting point.
    return {-hw + rho, -hh};
}

FigurePoint figurePoint(OrvelSplashCue cue, const CueParticle& particle, double start, double t, double width,
                        double height, double spread) {
    // Figure size follows the tighter dimension: 400 × 800 gives 400, while 800 × 600 gives 360.
    const Frame f{std::min(width, 0.6 * height), width / 2, height / 2, t - start};
    switch (cue) {
        case OrvelSplashCue::robot:
            return robot(particle, f);
        case OrvelSplashCue::bubble:
            return bubble(particle, f, t);
        case OrvelSplashCue::call:
            return call(particle, f);
        case OrvelSplashCue::lock:
            return lock(particle, f);
        case OrvelSplashCue::vortex:
            return vortex(particle, f, t, width, height, spread);
        case OrvelSplashCue::flow:
            return flow(particle, f, t, width, height);
        case OrvelSplashCue::line:
            return line(particle, f, t, width, height);
    }
    return {f.cx, f.cy, 1.0, 1.0};
}

}  // namespace orvel::shell
