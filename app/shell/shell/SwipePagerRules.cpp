/*
 * Pure arithmetic of the tab swipe: a negative offset heads for the next index, a positive one for
 * the previous.
 */
#include "shell/shell/SwipePagerRules.h"

#include <algorithm>
#include <cmath>

namespace orvel::shell::pager {

namespace {
bool exists(int index, int count) { return index >= 0 && index < count; }
}  // namespace

double dragUpdate(double offset, double delta, int index, int count) {
    const int d = offset + delta < 0 ? 1 : -1;
    return offset + delta * (exists(index + d, count) ? kFollow : kResist);
}

EndDecision dragEnd(double offset, double vx, double width, int index, int count) {
    EndDecision decision{std::nullopt, offset};
    if (offset == 0 || !(width > 0)) return decision;
    const int d = offset < 0 ? 1 : -1;
    if (!exists(index + d, count)) return decision;
    // Velocity measured towards the neighbour: vx = -700 with d = 1 gives 700, a fling.
    const double toward = -vx * d;
    // At width 400 an offset of -50 gives 50 / 200 * 1.4 = 0.35, just enough for a slow release.
    const double progress = std::abs(offset) / (width / 2) * kProgressGain;
    if (toward > kFlingSpeed || (toward > kBackSpeed && progress > kProgress)) {
        decision.switchTo = index + d;
        decision.offset = d * width * kEntryShare;
    }
    return decision;
}

double opacity(double offset, double width) {
    if (!(width > 0)) return 1;
    // Falls to 0.5 at half the width and stays there.
    return 1 - 0.5 * std::min(1.0, std::abs(offset) / (width / 2));
}

bool acceptsDrag(int index, int direction, int count) { return exists(index - direction, count); }

}  // namespace orvel::shell::pager
