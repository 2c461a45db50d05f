#pragma once

#include "design/gestures/Haptics.h"
#include "design/motion/MotionTime.h"
#include "support/FakeTime.h"

namespace orvel::test {

// Drives every kit animation from a fake clock for the life of the object.
struct FakeMotion {
    FakeTime time;
    FakeMotion() { design::setMotionTime(&time, &time); }
    ~FakeMotion() { design::setMotionTime(nullptr, nullptr); }
    FakeMotion(const FakeMotion&) = delete;
    FakeMotion& operator=(const FakeMotion&) = delete;
    void run(qint64 ms) { time.advance(ms); }
};

// Counts the haptics the kit plays, for the life of the object.
struct RecordingHaptics : design::Haptics {
    int selection = 0, light = 0, medium = 0;
    RecordingHaptics() { design::setHaptics(this); }
    ~RecordingHaptics() override { design::setHaptics(nullptr); }
    RecordingHaptics(const RecordingHaptics&) = delete;
    RecordingHaptics& operator=(const RecordingHaptics&) = delete;
    void selectionClick() override { ++selection; }
    void lightImpact() override { ++light; }
    void mediumImpact() override { ++medium; }
};

}  // namespace orvel::test
