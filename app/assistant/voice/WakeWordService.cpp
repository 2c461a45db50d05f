/*
 * Drives the platform's keyword spotter through a command channel and an event channel. detect
 * returns a ChannelDetection that subscribes, sends the start command and forwards map events as
 * WakeEvents; cancelling or destroying it ends the subscription and sends stop. Commands are
 * coroutines that may still be pending when their sender is gone, so the channels sit in a shared
 * block that lives as long as the service, a detection or a command holds it.
 */
#include "assistant/voice/WakeWordService.h"

#include <QStringList>

#include "assistant/voice/ChannelReads.h"
#include "core/async/Spawn.h"
#include "orvel/engine/MethodChannel.h"

namespace orvel::assistant {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// Both pointers stay null when the service was built without a messenger.
struct WakeWordService::Channels {
    std::unique_ptr<engine::MethodChannel> method;
    std::unique_ptr<engine::EventChannel> events;
};

namespace {

// Takes the channels by value: the copy in the coroutine frame keeps the method channel alive
// across the await.
QCoro::Task<std::optional<EncodableValue>> command(std::shared_ptr<WakeWordService::Channels> channels, QString method,
                                                   EncodableValue arguments = {}) {
    co_return co_await callIgnoringMissing(channels->method.get(), std::move(method), std::move(arguments));
}

QCoro::Task<> commandOnly(std::shared_ptr<WakeWordService::Channels> channels, QString method) {
    co_await command(std::move(channels), std::move(method));
}

class ChannelDetection final : public WakeDetection {
public:
    ChannelDetection(std::shared_ptr<WakeWordService::Channels> channels, WakeMode mode,
                     std::function<void(const WakeEvent&)> onEvent)
        : channels_(std::move(channels)) {
        // Listening before start is sent means that a detection right after the start finds its
        // listener in place.
        if (channels_->events) {
            engine::EventChannel::Listener listener;
            listener.onEvent = [onEvent = std::move(onEvent)](const EncodableValue& event) {
                if (!event.asMap()) return;
                // The default score of 1.0 stays when the event has no numeric score, and it
                // clears the guard's threshold even at its highest, 0.7.
                WakeEvent wake;
                if (const EncodableValue* score = event.find("score")) {
                    // The score may arrive as a real or as a whole number, so both kinds are read.
                    if (const double* real = score->getIf<double>())
                        wake.score = *real;
                    else if (const auto whole = score->asInt())
                        wake.score = double(*whole);
                }
                if (onEvent) onEvent(wake);
            };
            channels_->events->listen(EncodableValue(), std::move(listener));
        }
        EncodableList keywords;
        for (const QString& line : WakeWordService::keywords()) keywords.emplace_back(line);
        EncodableMap arguments{{"mode", wakeModeName(mode)},
                               {"threshold", WakeWordService::kSpotterThreshold},
                               {"keywords", std::move(keywords)}};
        spawn(start(channels_, std::move(arguments)), QStringLiteral("wake.start"));
    }
    // The class is final, so this virtual call from the destructor reaches the cancel below.
    ~ChannelDetection() override { cancel(); }

    void cancel() override {
        // Makes stop go out once when an explicit cancel is followed by the destructor.
        if (cancelled_) return;
        cancelled_ = true;
        if (channels_->events) channels_->events->cancel();
        // The spawned task holds its own reference to the channels, so stop can finish after this
        // object is gone.
        spawn(commandOnly(channels_, QStringLiteral("stop")), QStringLiteral("wake.stop"));
    }

private:
    // A spotter that fails to start is a failure of the detections, which are ignored.
    static QCoro::Task<> start(std::shared_ptr<WakeWordService::Channels> channels, EncodableMap arguments) {
        try {
            co_await command(std::move(channels), QStringLiteral("start"), std::move(arguments));
        } catch (...) {}
    }

    std::shared_ptr<WakeWordService::Channels> channels_;
    bool cancelled_ = false;
};

}  // namespace

WakeWordService::WakeWordService(engine::BinaryMessenger* messenger) : channels_(std::make_shared<Channels>()) {
    if (!messenger) return;
    channels_->method = std::make_unique<engine::MethodChannel>(messenger, QString::fromLatin1(kChannel));
    channels_->events = std::make_unique<engine::EventChannel>(messenger, QString::fromLatin1(kEventChannel));
}

WakeWordService::~WakeWordService() = default;

QStringList WakeWordService::keywords() {
    return {QStringLiteral("▁OR V EL :2.0 #0.25 @ORVEL"), QStringLiteral("▁AR V EL :2.0 #0.25 @ORVEL"),
            QStringLiteral("▁OR V E L :2.0 #0.25 @ORVEL")};
}

std::unique_ptr<WakeDetection> WakeWordService::detect(WakeMode mode, std::function<void(const WakeEvent&)> onEvent) {
    if (mode == WakeMode::off) return nullptr;
    return std::make_unique<ChannelDetection>(channels_, mode, std::move(onEvent));
}

QCoro::Task<> WakeWordService::stopWakeWord() { co_await command(channels_, QStringLiteral("stop")); }
QCoro::Task<> WakeWordService::pauseWakeWord() { co_await command(channels_, QStringLiteral("pause")); }
QCoro::Task<> WakeWordService::resumeWakeWord() { co_await command(channels_, QStringLiteral("resume")); }

QCoro::Task<bool> WakeWordService::isWakeWordAvailable() {
    const std::optional<EncodableValue> answer = co_await command(channels_, QStringLiteral("available"));
    // No answer, or one that isn't true, counts as unavailable.
    co_return answer && answer->asBool() == true;
}

}  // namespace orvel::assistant
