/*
 * Plays the platform end of the voice channels so that tests can drive speech and wake-word code
 * without a device. Method calls are answered by scripted hosts, while events flow the other way:
 * the code under test subscribes, the fake keeps the sink it receives, and the test pushes
 * results, errors or an end through it. Events sent with no subscriber are dropped, so a test must
 * let the subscription happen first.
 */
#pragma once

#include <QString>
#include <memory>

#include "orvel/engine/BinaryMessenger.h"
#include "orvel/engine/MethodChannel.h"
#include "support/FakeHost.h"
#include "support/FakeTime.h"

namespace orvel::assistant::test {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using orvel::test::FakeHost;
using Answer = FakeHost::Answer;

// The platform side of an event channel: counts subscriptions and sends what the test says.
class FakeEvents {
public:
    FakeEvents(engine::EngineMessenger& messenger, const char* name) : channel_(messenger.hostSide(), name) {
        engine::StreamHandler handler;
        // The handlers capture this, so the object must stay at its address while the channel can
        // call them.
        handler.onListen = [this](const EncodableValue&, std::unique_ptr<engine::EventSink> sink) {
            sink_ = std::move(sink);
            ++listens;
            return std::optional<engine::PlatformException>();
        };
        handler.onCancel = [this](const EncodableValue&) {
            // Dropping the sink makes listening() false, and later sends do nothing until the next
            // subscription.
            sink_.reset();
            ++cancels;
            return std::optional<engine::PlatformException>();
        };
        channel_.setStreamHandler(std::move(handler));
    }
    bool listening() const { return sink_ != nullptr; }
    void send(const EncodableValue& event) {
        if (sink_) sink_->success(event);
        // Runs the event loop so that the listener has handled the event before the test goes on
        // to its checks.
        orvel::test::drainEvents();
    }
    void fail(const QString& code) {
        if (sink_) sink_->error(code, QStringLiteral("from the fake platform"));
        orvel::test::drainEvents();
    }
    void end() {
        // The sink is kept after the end; listening() stays true until the other side cancels.
        if (sink_) sink_->endOfStream();
        orvel::test::drainEvents();
    }
    int listens = 0;
    int cancels = 0;

private:
    engine::EventChannel channel_;
    std::unique_ptr<engine::EventSink> sink_;
};

// Builds a recognition event, partial unless final is passed; the confidence is the same for each
// one.
inline EncodableValue result(const char* text, bool final = false) {
    return EncodableMap{{"text", text}, {"final", final}, {"confidence", 0.9}};
}

// The platform's speech and wake-word sides, scripted per test; unscripted methods answer
// "not implemented" as a platform without them does.
struct FakeVoicePlatform {
    explicit FakeVoicePlatform(engine::EngineMessenger& messenger)
        : speech(messenger, "orvel/speech"),
          speechEvents(messenger, "orvel/speech/events"),
          wake(messenger, "orvel/wake"),
          wakeEvents(messenger, "orvel/wake/events") {}

    // A device that recognises on the device, with the microphone allowed, and a spotter.
    void offerEverything() {
        // An empty value is still a successful answer, unlike the "not implemented" of an
        // unscripted method.
        speech.on("start", Answer::of(EncodableValue()));
        speech.on("stop", Answer::of(EncodableValue()));
        speech.on("capabilities",
                  Answer::of(EncodableMap{{"on_device", true}, {"network", true}, {"permission", true}}));
        speech.on("requestPermission", Answer::of(true));
        for (const char* method : {"start", "stop", "pause", "resume"}) wake.on(method, Answer::of(EncodableValue()));
        wake.on("available", Answer::of(true));
    }
    // Takes the host as an argument because speech and wake share method names such as "start",
    // which must be counted apart.
    int count(const FakeHost& host, const char* method) const {
        return int(host.methods().count(QString::fromLatin1(method)));
    }

    FakeHost speech;
    FakeEvents speechEvents;
    FakeHost wake;
    FakeEvents wakeEvents;
};

}  // namespace orvel::assistant::test
