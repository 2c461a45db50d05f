/*
 * Holds two replaceable pointers it does not own; each falls back to its system object separately
 * when null.
 */
#include "design/motion/MotionTime.h"

namespace orvel::design {
namespace {
Clock* gClock = nullptr;
TimerFactory* gTimers = nullptr;
}  // namespace

MotionTime motionTime() { return {gClock ? gClock : &systemClock(), gTimers ? gTimers : &systemTimers()}; }

void setMotionTime(Clock* clock, TimerFactory* timers) {
    gClock = clock;
    gTimers = timers;
}

}  // namespace orvel::design
