#pragma once

#include <array>

namespace orvel::design {

// One dot of the swan figure, in art units.
struct SwanDot {
    double x;
    double y;
    double r;      // radius
    double order;  // reveal time while the figure assembles; small values first
    int wing;      // 1 for the wing, 0 for the body
    double w;      // wing weight: 0 on the body, growing towards the wing tip
};

inline constexpr int kSwanDotCount = 554;

// The figure's box and the pivot of the wing, in art units.
inline constexpr double kSwanLeft = 222.2;
inline constexpr double kSwanTop = 329.3;
inline constexpr double kSwanWidth = 632.8;
inline constexpr double kSwanHeight = 623.1;
inline constexpr double kWingPivotX = 605.0;
inline constexpr double kWingPivotY = 675.0;

// The one table from which the splash and the mascot draw the swan, in drawing order.
extern const std::array<SwanDot, kSwanDotCount> swanDots;

}  // namespace orvel::design
