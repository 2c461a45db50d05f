#pragma once

#include <algorithm>
#include <cmath>

namespace orvel::shell::splash {

inline constexpr double kPi = 3.14159265358979323846;
// The scene's own turn constant, used as written rather than exactly 2π.
inline constexpr double kTurn = 6.283;

inline double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
inline double smoothstep(double x) { return x * x * (3 - 2 * x); }
inline double smootherstep(double x) { return x * x * x * (x * (6 * x - 15) + 10); }
inline double easeOutCubic(double x) {
    const double k = 1 - x;
    return 1 - k * k * k;
}
inline double degrees(double d) { return d * kPi / 180; }
// Remainder with the sign of the divisor (never negative for a positive divisor).
inline double floorMod(double a, double b) {
    const double r = std::fmod(a, b);
    return r < 0 ? r + b : r;
}

}  // namespace orvel::shell::splash
