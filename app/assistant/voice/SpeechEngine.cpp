/*
 * Runs speech recognition over a pair of platform channels, one for commands and one for results.
 * listen() creates a ChannelListening that subscribes, sends "start" and turns events into handler
 * calls, and wraps it in a handle for the caller. The first final result, failure, end of events
 * or cancel closes the listening, which drops the subscription and sends "stop". The channels are
 * shared, so calls and listenings still running keep them alive after the engine is gone.
 */
#include "assistant/voice/SpeechEngine.h"

#include <QCoreApplication>

#include "assistant/voice/ChannelReads.h"
#include "core/async/Spawn.h"
#include "orvel/engine/MethodChannel.h"

namespace orvel::assistant {

using engine::EncodableMap;
using engine::EncodableValue;

// The base is built before the members, so c is still whole when the text is made from it and is
// moved afterwards. Code "no_match" gives the what() text "SpeechError(no_match)"; the message is
// not part of it.
SpeechError::SpeechError(QString c, QString m)
    : std::runtime_error(("SpeechError(" + c + ")").toStdString()), code(std::move(c)), message(std::move(m)) {}

// Both pointers are set or both are null, depending on the messenger given to the engine.
struct SpeechEngine::Channels {
    std::unique_ptr<engine::MethodChannel> method;
    std::unique_ptr<engine::EventChannel> events;
};

namespace {

// A platform error answer becomes a SpeechError; any other failure is passed on as it is.
std::exception_ptr asSpeechFailure(std::exception_ptr error) {
    // Rethrowing is the way to learn the type inside an exception_ptr.
    try {
        std::rethrow_exception(error);
    } catch (const engine::PlatformException& e) {
        return std::make_exception_ptr(SpeechError(e.code, e.message.value_or(QString())));
    } catch (...) {
        return error;
    }
}

// open_ starts true and goes false once; after that events, errors and the end of the stream are
// ignored. The object must be owned by a shared_ptr, because start() and the closing methods take
// pointers to themselves.
class ChannelListening final : public SpeechListening, public std::enable_shared_from_this<ChannelListening> {
public:
    ChannelListening(std::shared_ptr<SpeechEngine::Channels> channels, Handlers handlers)
        : channels_(std::move(channels)), handlers_(std::move(handlers)) {}

    void start(bool onDeviceOnly) {
        // Not possible in the constructor, where no shared_ptr owns the object yet. The channel
        // callbacks hold this weak pointer, so they neither prolong the listening nor touch it
        // once it is destroyed.
        std::weak_ptr<ChannelListening> weak = weak_from_this();
        // The failure is queued, not raised here, so listen() has returned and the caller holds
        // its handle before onFailure runs.
        if (!channels_->method) {
            // No messenger: the same failure as a platform without a native side, on the event loop.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak]() {
                    if (auto self = weak.lock())
                        self->fail(std::make_exception_ptr(engine::MissingPluginException(
                            QStringLiteral("no messenger for channel %1").arg(QLatin1String(SpeechEngine::kChannel)))));
                },
                Qt::QueuedConnection);
            return;
        }
        engine::EventChannel::Listener listener;
        listener.onEvent = [weak](const EncodableValue& event) {
            if (auto self = weak.lock()) self->event(event);
        };
        listener.onError = [weak](const engine::PlatformException& error) {
            // A platform without the event side refuses the subscription; "start" reports that.
            if (error.code == QLatin1String("not_implemented")) return;
            if (auto self = weak.lock()) self->fail(std::make_exception_ptr(error));
        };
        listener.onDone = [weak]() {
            if (auto self = weak.lock()) self->finish();
        };
        // Subscribed before "start" is sent, so the first results already have a receiver.
        channels_->events->listen(EncodableValue(), std::move(listener));
        const EncodableMap arguments{{"locale", SpeechEngine::kLocale}, {"on_device_only", onDeviceOnly}};
        // The success answer carries nothing of use, as results come through the events; a failed
        // start ends the listening.
        channels_->method->invokeMethod(
            QStringLiteral("start"), arguments, [](const EncodableValue&) {},
            [weak](std::exception_ptr error) {
                if (auto self = weak.lock()) self->fail(error);
            });
    }

    void cancel() override {
        if (!open_) return;
        // Cleared before close(), so an end of stream caused by the unsubscribing cannot reach
        // onDone: a cancel calls no handler.
        open_ = false;
        close();
    }
    bool open() const override { return open_; }

private:
    void event(const EncodableValue& value) {
        if (!open_ || !value.asMap()) return;
        // An error key wins over any text in the same event.
        if (const EncodableValue* code = value.find("error")) {
            const EncodableValue* message = value.find("message");
            fail(std::make_exception_ptr(SpeechError(textOf(*code), message ? textOf(*message) : QString())));
            return;
        }
        const EncodableValue* text = value.find("text");
        const EncodableValue* final = value.find("final");
        // Missing or wrongly typed fields read as empty text and not final. A map with text "да"
        // and final true calls onResult and then onDone.
        SpeechResult result{text ? text->asString().value_or(QString()) : QString(), final && final->asBool() == true};
        // The handlers may end this listening.
        auto keep = shared_from_this();
        if (handlers_.onResult) handlers_.onResult(result);
        // Does nothing if onResult has already cancelled, since open_ is then false.
        if (result.isFinal) finish();
    }

    void fail(std::exception_ptr error) {
        if (!open_) return;
        open_ = false;
        auto keep = shared_from_this();
        // Closing comes before the handler: the event channel is shared, so closing afterwards
        // would cut off a new listening that the handler had started.
        close();
        if (handlers_.onFailure) handlers_.onFailure(asSpeechFailure(error));
    }

    void finish() {
        if (!open_) return;
        open_ = false;
        // The handler may destroy the handle and with it the last other owner, so this reference
        // holds the object until the method returns.
        auto keep = shared_from_this();
        close();
        if (handlers_.onDone) handlers_.onDone();
    }

    // The end of the subscription, as when its listener goes: the events stop, then the recognition.
    void close() {
        if (channels_->events) channels_->events->cancel();
        spawn(stop(channels_), QStringLiteral("speech.stop"));
    }

    // Static, with the channels passed by value: the coroutine keeps its own reference and can
    // finish after the listening is destroyed.
    static QCoro::Task<> stop(std::shared_ptr<SpeechEngine::Channels> channels) {
        co_await callIgnoringMissing(channels->method.get(), QStringLiteral("stop"));
    }

    std::shared_ptr<SpeechEngine::Channels> channels_;
    Handlers handlers_;
    bool open_ = true;
};

// Owns the listening that the channel callbacks reach through weak pointers.
class ListeningHandle final : public SpeechListening {
public:
    explicit ListeningHandle(std::shared_ptr<ChannelListening> listening) : listening_(std::move(listening)) {}
    // Dropping the handle ends the recognition; after an earlier end this call does nothing.
    ~ListeningHandle() override { listening_->cancel(); }
    void cancel() override { listening_->cancel(); }
    bool open() const override { return listening_->open(); }

private:
    std::shared_ptr<ChannelListening> listening_;
};

// A flag that is missing or not a boolean counts as false. The order of the three must match the
// fields of SpeechCapabilities.
SpeechCapabilities capabilitiesOf(const EncodableValue& answer) {
    const auto flag = [&](const char* key) {
        const EncodableValue* v = answer.find(key);
        return v && v->asBool() == true;
    };
    return {flag("on_device"), flag("network"), flag("permission")};
}

EncodableValue localeArguments() { return EncodableMap{{"locale", SpeechEngine::kLocale}}; }

}  // namespace

SpeechEngine::SpeechEngine(engine::BinaryMessenger* messenger) : channels_(std::make_shared<Channels>()) {
    // Leaves both channels null, the case that start() and callIgnoringMissing() test for.
    if (!messenger) return;
    channels_->method = std::make_unique<engine::MethodChannel>(messenger, QString::fromLatin1(kChannel));
    channels_->events = std::make_unique<engine::EventChannel>(messenger, QString::fromLatin1(kEventChannel));
}

SpeechEngine::~SpeechEngine() = default;

std::unique_ptr<SpeechListening> SpeechEngine::listen(bool onDeviceOnly, SpeechListening::Handlers handlers) {
    auto listening = std::make_shared<ChannelListening>(channels_, std::move(handlers));
    listening->start(onDeviceOnly);
    return std::make_unique<ListeningHandle>(std::move(listening));
}

QCoro::Task<> SpeechEngine::stopSpeechRecognition() {
    // The local copy keeps the channel alive if the engine is destroyed while the call is waiting;
    // the other calls below do the same.
    auto channels = channels_;
    co_await callIgnoringMissing(channels->method.get(), QStringLiteral("stop"));
}

QCoro::Task<SpeechCapabilities> SpeechEngine::querySpeechCapabilities() {
    const std::optional<SpeechCapabilities> known = co_await probeSpeechCapabilities();
    co_return known.value_or(SpeechCapabilities{});
}

QCoro::Task<std::optional<SpeechCapabilities>> SpeechEngine::probeSpeechCapabilities() {
    auto channels = channels_;
    const std::optional<EncodableValue> answer =
        co_await callIgnoringMissing(channels->method.get(), QStringLiteral("capabilities"), localeArguments());
    // No handler gives none, while an answer without usable flags gives three false values.
    // querySpeechCapabilities() folds the two together.
    if (!answer) co_return std::nullopt;
    co_return capabilitiesOf(*answer);
}

QCoro::Task<bool> SpeechEngine::requestSpeechPermission() {
    auto channels = channels_;
    const std::optional<EncodableValue> answer =
        co_await callIgnoringMissing(channels->method.get(), QStringLiteral("requestPermission"));
    co_return answer && answer->asBool() == true;
}

}  // namespace orvel::assistant
