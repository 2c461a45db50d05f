#pragma once

#include "core/async/Clock.h"

namespace orvel::design {

// The clock and timers that drive the kit's animations: the system ones unless a test installs others.
struct MotionTime {
    Clock* clock;
    TimerFactory* timers;
};

MotionTime motionTime();
void setMotionTime(Clock* clock, TimerFactory* timers);  // nullptr restores the system ones

// Frame interval of kit animations.
inline constexpr qint64 kFrameIntervalMs = 16;

}  // namespace orvel::design
