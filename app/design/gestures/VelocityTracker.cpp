#include "design/gestures/VelocityTracker.h"

#include <array>
#include <cmath>
#include <vector>

namespace orvel::design {
namespace {

// Slope at t = 0 of the least-squares fit of degree 2 (or 1 when the system is degenerate).
double fitSlope(const std::vector<double>& ts, const std::vector<double>& xs) {
    const size_t n = ts.size();
    if (n < 2) return 0;
    double s[5] = {0, 0, 0, 0, 0};  // sums of t^k
    double b[3] = {0, 0, 0};        // sums of x * t^k
    for (size_t i = 0; i < n; ++i) {
        double tk = 1;
        for (int k = 0; k < 5; ++k) {
            s[k] += tk;
            if (k < 3) b[k] += xs[i] * tk;
            tk *= ts[i];
        }
    }
    if (n >= 3) {
        // Normal equations [s0 s1 s2; s1 s2 s3; s2 s3 s4] * (a, v, c) = b, solved by Cramer's rule.
        const std::array<std::array<double, 3>, 3> m{{{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}}};
        auto det3 = [](const std::array<std::array<double, 3>, 3>& a) {
            return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                   a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                   a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        };
        const double det = det3(m);
        const double scale = s[0] * s[2] * s[4];
        if (std::abs(det) > 1e-12 * std::max(1e-300, std::abs(scale))) {
            auto mv = m;
            for (int r = 0; r < 3; ++r) mv[r][1] = b[r];
            return det3(mv) / det;
        }
    }
    const double den = s[0] * s[2] - s[1] * s[1];
    if (std::abs(den) < 1e-18) return 0;
    return (s[0] * b[1] - s[1] * b[0]) / den;
}

}  // namespace

void VelocityTracker::addSample(qint64 timeMs, QPointF position) {
    if (!samples_.empty() && timeMs < samples_.back().t) samples_.clear();            // clock went back: start over
    if (!samples_.empty() && timeMs - samples_.back().t > kRestMs) samples_.clear();  // a rest ends the run
    if (samples_.empty() || samples_.back().p != position) lastMoveMs_ = timeMs;
    samples_.push_back({timeMs, position});
    while (!samples_.empty() && timeMs - samples_.front().t > kHorizonMs) samples_.pop_front();
}

QPointF VelocityTracker::estimate() const {
    if (samples_.size() < 2) return {};
    const qint64 newest = samples_.back().t;
    std::vector<double> ts, xs, ys;
    ts.reserve(samples_.size());
    for (const Sample& s : samples_) {
        ts.push_back((s.t - newest) / 1000.0);
        xs.push_back(s.p.x());
        ys.push_back(s.p.y());
    }
    return {fitSlope(ts, xs), fitSlope(ts, ys)};
}

QPointF VelocityTracker::releaseVelocity(qint64 releaseMs) const {
    if (samples_.empty() || releaseMs - lastMoveMs_ >= kRestMs) return {};
    const QPointF v = estimate();
    const double speed = std::hypot(v.x(), v.y());
    if (!std::isfinite(speed) || speed < kMinFlingSpeed) return {};
    if (speed > kMaxFlingSpeed) return v * (kMaxFlingSpeed / speed);
    return v;
}

}  // namespace orvel::design
