#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace orvel::engine {
class BinaryMessenger;
class EventChannel;
class MethodChannel;
}  // namespace orvel::engine

namespace orvel::assistant {

// One recognition event.
struct SpeechResult {
    QString text;
    bool isFinal = false;
    friend bool operator==(const SpeechResult&, const SpeechResult&) = default;
};

// A recognition failure reported by the platform: "no_match", "no_permission", "network" or another
// code (recognition not available).
class SpeechError : public std::runtime_error {
public:
    SpeechError(QString code, QString message);
    QString code;
    QString message;
};

struct SpeechCapabilities {
    bool onDevice = false;    // recognition without network
    bool network = false;     // recognition over the network
    bool permission = false;  // microphone access granted
    friend bool operator==(const SpeechCapabilities&, const SpeechCapabilities&) = default;
};

// One running recognition: results until a final one, a failure or the end; cancelling (or destroying
// it) ends the event subscription and stops the recognition.
class SpeechListening {
public:
    struct Handlers {
        std::function<void(const SpeechResult&)> onResult;
        // A SpeechError, or another failure (such as the missing native side), passed unchanged.
        std::function<void(std::exception_ptr)> onFailure;
        // After a final result or the end of the events; not after a failure or a cancel.
        std::function<void()> onDone;
    };
    virtual ~SpeechListening() = default;
    virtual void cancel() = 0;
    virtual bool open() const = 0;
};

// The platform's speech recognition over the channels "orvel/speech" (commands) and
// "orvel/speech/events" (results), always in Russian. Without a native side every call ends in the
// channel's "no handler" failure, which reads as nothing possible.
class SpeechEngine {
public:
    static constexpr const char* kChannel = "orvel/speech";
    static constexpr const char* kEventChannel = "orvel/speech/events";
    static constexpr const char* kLocale = "ru-RU";

    // A null messenger answers every call as a platform without a native side.
    explicit SpeechEngine(engine::BinaryMessenger* messenger);
    ~SpeechEngine();

    // Subscribes to the events, then sends "start". The events are shared: a second listen ends the
    // first one's subscription.
    std::unique_ptr<SpeechListening> listen(bool onDeviceOnly, SpeechListening::Handlers handlers);
    QCoro::Task<> stopSpeechRecognition();
    // All false when nothing is known (no native side, or a null answer).
    QCoro::Task<SpeechCapabilities> querySpeechCapabilities();
    // The same, or none when the platform has no native side for speech at all.
    QCoro::Task<std::optional<SpeechCapabilities>> probeSpeechCapabilities();
    QCoro::Task<bool> requestSpeechPermission();

    struct Channels;

private:
    std::shared_ptr<Channels> channels_;
};

}  // namespace orvel::assistant
