#pragma once

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "design/gestures/DragRecognizer.h"

namespace orvel::design::test {

struct Sample {
    qint64 t;
    QPointF p;
};

// A pointer path sampled at `hz` from 0 to `durationMs`, then released `restMs` later.
struct SyntheticDrag {
    std::function<QPointF(double seconds)> path;
    qint64 durationMs = 200;
    qint64 restMs = 0;

    std::vector<Sample> samples(int hz) const {
        std::vector<Sample> out;
        const double step = 1000.0 / hz;
        for (int i = 0;; ++i) {
            const double t = std::min<double>(i * step, durationMs);
            out.push_back({static_cast<qint64>(std::llround(t)), path(t / 1000.0)});
            if (t >= durationMs) break;
        }
        return out;
    }
    qint64 releaseMs() const { return durationMs + restMs; }
};

// Feeds a drag through a recogniser that is accepted as soon as it asks; answers whether it was.
inline bool feed(DragRecognizer& recognizer, const SyntheticDrag& drag, int hz, qint64 t0 = 1000) {
    const auto samples = drag.samples(hz);
    recognizer.pointerDown(t0 + samples.front().t, samples.front().p);
    bool accepted = false;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (recognizer.pointerMove(t0 + samples[i].t, samples[i].p)) {
            recognizer.accept();
            accepted = true;
        }
    }
    recognizer.pointerUp(t0 + drag.releaseMs());
    return accepted || recognizer.state() == DragRecognizer::State::Accepted;
}

// Straight-line paths: constant speed, or easing out to a stop (quadratic) over the duration.
inline std::function<QPointF(double)> linearPath(QPointF from, QPointF velocity) {
    return [=](double s) { return from + velocity * s; };
}
inline std::function<QPointF(double)> easeOutPath(QPointF from, QPointF distance, double seconds) {
    return [=](double s) {
        const double u = std::clamp(s / seconds, 0.0, 1.0);
        return from + distance * (1 - (1 - u) * (1 - u));
    };
}

}  // namespace orvel::design::test
