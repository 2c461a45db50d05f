#pragma once

#include <QPointF>
#include <deque>

namespace orvel::design {

// Estimates a pointer's velocity from its recent positions.
//
// The estimate is a least-squares quadratic fit of position over time through the samples of the last
// 100 ms (a gap of more than 40 ms between samples starts a new run), evaluated at the newest sample.
// The window is a span of time, not a number of samples, so the same movement gives the same estimate
// whether the device reports at 125 Hz or at 1000 Hz.
//
// Slow releases: a release counts as at rest, velocity 0, when the pointer has not moved for 40 ms or
// more before it is lifted, or when the estimated speed is below 50 px/s. Faster releases keep their
// direction and are capped at 8000 px/s. Every kit gesture reads its release velocity through this rule.
class VelocityTracker {
public:
    static constexpr qint64 kHorizonMs = 100;
    static constexpr qint64 kRestMs = 40;
    static constexpr double kMinFlingSpeed = 50.0;
    static constexpr double kMaxFlingSpeed = 8000.0;

    void reset() {
        samples_.clear();
        lastMoveMs_ = 0;
    }
    void addSample(qint64 timeMs, QPointF position);
    // Raw estimate at the newest sample, pixels per second.
    QPointF estimate() const;
    // The velocity of a release at `releaseMs`, with the slow-release rule applied.
    QPointF releaseVelocity(qint64 releaseMs) const;
    bool isEmpty() const { return samples_.empty(); }

private:
    struct Sample {
        qint64 t;
        QPointF p;
    };
    std::deque<Sample> samples_;
    qint64 lastMoveMs_ = 0;  // newest sample whose position differs from the one before
};

}  // namespace orvel::design
