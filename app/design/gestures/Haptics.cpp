/*
 * Keeps one program-wide haptics pointer and falls back to a silent object without it.
 */
#include "design/gestures/Haptics.h"

namespace orvel::design {
namespace {
Haptics gSilent;
Haptics* gCurrent = nullptr;
}  // namespace

Haptics& haptics() { return gCurrent ? *gCurrent : gSilent; }
void setHaptics(Haptics* h) { gCurrent = h; }

}  // namespace orvel::design
