#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "orvel/engine/BinaryMessenger.h"
#include "orvel/engine/StandardCodec.h"

namespace orvel::engine {

// An error answer of the other side.
class ORVEL_ENGINE_API PlatformException : public std::runtime_error {
public:
    PlatformException(QString code, std::optional<QString> message, EncodableValue details = {});
    QString code;
    std::optional<QString> message;
    EncodableValue details;
};

// The other side has no handler for the channel or the method.
class ORVEL_ENGINE_API MissingPluginException : public std::runtime_error {
public:
    explicit MissingPluginException(const QString& what);
};

// The answer to one call. Answered exactly once: later answers are ignored, and a result destroyed
// without an answer replies with the error "no_reply".
class ORVEL_ENGINE_API MethodResult {
public:
    explicit MethodResult(BinaryReply reply);
    // `onUnanswered` runs instead of the "no_reply" answer when the result is destroyed unanswered.
    MethodResult(BinaryReply reply, std::function<void()> onUnanswered);
    ~MethodResult();
    MethodResult(const MethodResult&) = delete;
    MethodResult& operator=(const MethodResult&) = delete;

    void success(const EncodableValue& value = {});
    void error(const QString& code, const std::optional<QString>& message = std::nullopt,
               const EncodableValue& details = {});
    void notImplemented();
    bool answered() const { return answered_; }

private:
    void answer(const QByteArray& bytes);

    BinaryReply reply_;
    std::function<void()> onUnanswered_;
    bool answered_ = false;
};

using MethodCallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

// A named channel over one end of a messenger, with the standard method codec.
class ORVEL_ENGINE_API MethodChannel {
public:
    MethodChannel(BinaryMessenger* messenger, QString name);
    ~MethodChannel();  // removes its handler

    const QString& name() const { return name_; }

    // Calls a method on the other side. Throws PlatformException for an error answer,
    // MissingPluginException when nothing handles it, CodecError for an unreadable answer.
    QCoro::Task<EncodableValue> invoke(QString method, EncodableValue arguments = {});
    // As invoke(), but a call that nothing handles answers nothing instead of throwing: for methods
    // that a host may leave out, asked at every start.
    QCoro::Task<std::optional<EncodableValue>> invokeIfHandled(QString method, EncodableValue arguments = {});
    // Callback form; exactly one of the callbacks runs.
    void invokeMethod(const QString& method, const EncodableValue& arguments,
                      std::function<void(const EncodableValue&)> onSuccess,
                      std::function<void(std::exception_ptr)> onFailure);

    // An empty handler removes it. Undecodable calls are answered with the error "bad_call".
    // A handler that throws answers with the error "error" and the exception's text.
    void setMethodCallHandler(MethodCallHandler handler);

    // Answers one encoded call with `handler`, as a channel's message handler does.
    static void dispatch(const MethodCallHandler& handler, const QByteArray& message, BinaryReply reply);

private:
    BinaryMessenger* messenger_;
    QString name_;
    bool hasHandler_ = false;
};

// A stream from the other side: "listen"/"cancel" calls on the channel, and events sent back as
// success envelopes (an error envelope is a stream error; an empty message ends the stream).
class ORVEL_ENGINE_API EventSink {
public:
    virtual ~EventSink() = default;
    virtual void success(const EncodableValue& event) = 0;
    virtual void error(const QString& code, const std::optional<QString>& message = std::nullopt,
                       const EncodableValue& details = {}) = 0;
    virtual void endOfStream() = 0;
};

struct ORVEL_ENGINE_API StreamHandler {
    // Returns an error to refuse the listen.
    std::function<std::optional<PlatformException>(const EncodableValue& arguments, std::unique_ptr<EventSink> sink)>
        onListen;
    std::function<std::optional<PlatformException>(const EncodableValue& arguments)> onCancel;
};

// One object plays one role on its end: either the stream side or the listening side.
class ORVEL_ENGINE_API EventChannel {
public:
    EventChannel(BinaryMessenger* messenger, QString name);
    ~EventChannel();

    // Stream side (the side that produces events).
    void setStreamHandler(std::optional<StreamHandler> handler);

    // Listening side: sends "listen" with the arguments (a second listen cancels the first);
    // events arrive on the event loop until the stream ends, fails to start, or cancel() is called.
    struct Listener {
        std::function<void(const EncodableValue&)> onEvent;
        std::function<void(const PlatformException&)> onError;
        std::function<void()> onDone;
    };
    void listen(const EncodableValue& arguments, Listener listener);
    // Sends "cancel" with the listen arguments; no callback runs afterwards.
    void cancel();
    bool isListening() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace orvel::engine
