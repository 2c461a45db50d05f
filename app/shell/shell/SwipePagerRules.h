#pragma once

#include <optional>

namespace orvel::shell {

// The rules of swiping between neighbouring tabs; offsets in pixels, velocities in pixels per second.
namespace pager {

inline constexpr double kFollow = 0.5;      // share of the finger's travel towards an existing tab
inline constexpr double kResist = 0.12;     // at the first or last tab
inline constexpr double kFlingSpeed = 650;  // towards the neighbour: always switches
inline constexpr double kBackSpeed = -250;  // at or below: never switches
inline constexpr double kProgress = 0.33;   // share of half the width, scaled by kProgressGain
inline constexpr double kProgressGain = 1.4;
inline constexpr double kEntryShare = 0.22;  // where the new tab starts after a switch
inline constexpr double kUnlaidWidth = 400;  // width used before the pager has been laid out

// The next offset after a drag step of `delta`.
double dragUpdate(double offset, double delta, int index, int count);

struct EndDecision {
    std::optional<int> switchTo;  // the tab to show, when the drag switches
    double offset = 0;            // the offset to settle from
};
// The decision when the finger lifts with velocity `vx` on a pager `width` wide.
EndDecision dragEnd(double offset, double vx, double width, int index, int count);

// The page's opacity at an offset.
double opacity(double offset, double width);

// Whether a drag handed over by an inner view may drive the pager: a tab exists at index - direction.
bool acceptsDrag(int index, int direction, int count);

}  // namespace pager
}  // namespace orvel::shell
