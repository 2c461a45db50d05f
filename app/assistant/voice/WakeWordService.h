#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

#include "assistant/voice/WakePolicy.h"
#include "assistant/voice/WakeTriggerGuard.h"

namespace orvel::engine {
class BinaryMessenger;
class EventChannel;
class MethodChannel;
}  // namespace orvel::engine

namespace orvel::assistant {

// A running detection: the spotter runs until it is cancelled (or destroyed), which sends "stop".
class WakeDetection {
public:
    virtual ~WakeDetection() = default;
    virtual void cancel() = 0;
};

// The platform's keyword spotter over "orvel/wake" (commands) and "orvel/wake/events" (detections).
// Every command goes through one call that reads a missing native side as a null answer.
class WakeWordService {
public:
    static constexpr const char* kChannel = "orvel/wake";
    static constexpr const char* kEventChannel = "orvel/wake/events";
    static constexpr double kSpotterThreshold = 0.3;

    // A null messenger answers every call as a platform without a native side.
    explicit WakeWordService(engine::BinaryMessenger* messenger);
    ~WakeWordService();

    // Subscribes to the detections and sends "start" with the mode; null for the mode off. Failures
    // of the detections are not reported: the subscription stays.
    std::unique_ptr<WakeDetection> detect(WakeMode mode, std::function<void(const WakeEvent&)> onEvent);
    QCoro::Task<> stopWakeWord();
    QCoro::Task<> pauseWakeWord();
    QCoro::Task<> resumeWakeWord();
    QCoro::Task<bool> isWakeWordAvailable();

    // The keyword lines sent with "start".
    static QStringList keywords();

    struct Channels;

private:
    std::shared_ptr<Channels> channels_;
};

}  // namespace orvel::assistant
