#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

namespace orvel {
class Clock;
}

namespace orvel::assistant {

enum class WakeSensitivity { normal };

// One detection of the spotter.
struct WakeEvent {
    double score = 1.0;
};

// Filters the spotter's detections: a score under the threshold, or a detection within 3 s of the last
// accepted one, is refused. Detections that led nowhere raise the threshold; good ones lower it.
class WakeTriggerGuard {
public:
    static constexpr double kBaseThreshold = 0.3;
    static constexpr double kMaxOffset = 0.4;
    static constexpr double kFalseTriggerStep = 0.1;
    static constexpr double kGoodTriggerStep = 0.05;
    static constexpr qint64 kCooldownMs = 3000;
    static constexpr qint64 kWindowMs = 10 * 60 * 1000;
    static constexpr int kFalseTriggerLimit = 3;

    explicit WakeTriggerGuard(const Clock& clock) : clock_(clock) {}

    double threshold() const;
    double offset() const { return offset_; }
    bool accept(const WakeEvent& event);
    // A request started by a detection heard nothing usable.
    void noteFalseTrigger();
    // A detection led to a usable request.
    void noteGoodTrigger();

    WakeSensitivity sensitivity = WakeSensitivity::normal;

private:
    const Clock& clock_;
    std::vector<qint64> falseTriggers_;
    double offset_ = 0.0;
    std::optional<qint64> lastAccepted_;
};

}  // namespace orvel::assistant
