#pragma once

#include <array>

namespace orvel::shell {

// One dot of the wordmark in units of the wordmark's width: x from -0.5 (left) to 0.5 (right),
// y negative upwards, the text line about 0.18 widths tall and centred on y = 0.
struct WordmarkDot {
    double x;
    double y;
};

inline constexpr int kWordmarkDotCount = 554;

extern const std::array<WordmarkDot, kWordmarkDotCount> wordmarkDots;

}  // namespace orvel::shell
