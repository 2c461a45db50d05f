/*
 * Sends method calls over a messenger and answers incoming ones, with a single reply for a call.
 * Outgoing calls are encoded, sent, and decoded by decodeReply into a value or an exception,
 * delivered through a coroutine or callbacks. Incoming messages pass through dispatch, which gives
 * the handler a MethodResult that may be answered at once, kept for later or dropped. An empty
 * reply means "not implemented" throughout, so failures and dropped calls are answered with an
 * error envelope instead.
 */
#include "orvel/engine/MethodChannel.h"

#include <QLoggingCategory>
#include <QTimer>
#include <coroutine>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

namespace orvel::engine {

namespace {

// Gives "code: message", or the code alone when there is no message.
std::string describe(const QString& code, const std::optional<QString>& message) {
    return message ? (code + QStringLiteral(": ") + *message).toStdString() : code.toStdString();
}

QByteArray noReplyEnvelope() {
    return StandardMethodCodec::encodeErrorEnvelope(QStringLiteral("no_reply"),
                                                    QStringLiteral("the call was dropped without an answer"));
}

// Turns the reply to a call into its value, or throws what it stands for.
EncodableValue decodeReply(const QString& channel, const QString& method, const QByteArray& reply) {
    // Told apart from a success with a null value, which still has the envelope's leading byte.
    // Bytes that do not decode throw CodecError from the next step.
    if (reply.isEmpty())
        throw MissingPluginException(QStringLiteral("method %1 on channel %2 is not implemented").arg(method, channel));
    MethodEnvelope envelope = StandardMethodCodec::decodeEnvelope(reply);
    if (!envelope.success) throw PlatformException(envelope.code, envelope.message, std::move(envelope.details));
    return std::move(envelope.value);
}

// Sends one message and resumes the awaiting coroutine with the reply.
class ReplyAwaiter {
public:
    ReplyAwaiter(BinaryMessenger* messenger, QString channel, QByteArray message)
        : messenger_(messenger), channel_(std::move(channel)), message_(std::move(message)) {}

    bool await_ready() const noexcept { return false; }

    // Handles a reply that comes during send and one that comes later. During send, `suspended` is
    // still false, so the callback stores the reply without resuming, and returning false lets the
    // coroutine run on. Later, `suspended` is true and the callback resumes it. The state is
    // shared because the messenger may hold the callback longer than the awaiter lives.
    bool await_suspend(std::coroutine_handle<> awaiting) {
        auto state = state_;
        state->awaiting = awaiting;
        messenger_->send(channel_, message_, [state](const QByteArray& reply) {
            // Drops a second reply; resuming the coroutine again would be undefined behaviour.
            if (state->done) return;
            state->done = true;
            state->reply = reply;
            if (state->suspended) state->awaiting.resume();
        });
        // A messenger that answered at once leaves nothing to wait for.
        if (state->done) return false;
        state->suspended = true;
        return true;
    }

    QByteArray await_resume() { return std::move(state_->reply); }

private:
    struct State {
        std::coroutine_handle<> awaiting;
        QByteArray reply;
        bool done = false;
        bool suspended = false;
    };
    BinaryMessenger* messenger_;
    QString channel_;
    QByteArray message_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The answer of one incoming call, shared by its MethodResult and the dispatcher.
struct CallState {
    BinaryReply reply;
    bool answered = false;
    // True from the start, because dispatch makes the state just before it runs the handler.
    bool inHandler = true;
    // Set when the result was destroyed unanswered while the handler ran; dispatch reads it
    // afterwards.
    bool dropped = false;

    void send(const QByteArray& bytes) {
        if (answered) return;
        // Set before the reply runs, so a nested call cannot answer twice.
        answered = true;
        if (reply) reply(bytes);
    }
};

}  // namespace

// The base is initialised first, so describe reads the code and message before they are moved into
// the members.
PlatformException::PlatformException(QString code_, std::optional<QString> message_, EncodableValue details_)
    : std::runtime_error(describe(code_, message_)),
      code(std::move(code_)),
      message(std::move(message_)),
      details(std::move(details_)) {}

MissingPluginException::MissingPluginException(const QString& what) : std::runtime_error(what.toStdString()) {}

MethodResult::MethodResult(BinaryReply reply) : reply_(std::move(reply)) {}

// With `onUnanswered`, a result destroyed without an answer calls that function instead of
// replying "no_reply" itself.
MethodResult::MethodResult(BinaryReply reply, std::function<void()> onUnanswered)
    : reply_(std::move(reply)), onUnanswered_(std::move(onUnanswered)) {}

// An exception must not leave a destructor, least of all while another one is unwinding a handler,
// so failures here are logged and swallowed.
MethodResult::~MethodResult() {
    if (answered_) return;
    try {
        if (onUnanswered_) {
            answered_ = true;
            onUnanswered_();
        } else {
            answer(noReplyEnvelope());
        }
    } catch (...) {
        qCWarning(lcEngine) << "answering a dropped call failed";
    }
}

void MethodResult::answer(const QByteArray& bytes) {
    if (answered_) return;
    answered_ = true;
    if (reply_) reply_(bytes);
}

// Encoding comes first: a value that cannot be encoded throws and leaves the result unanswered.
void MethodResult::success(const EncodableValue& value) {
    // Tested here as well as in answer(), so a late second answer is ignored without being
    // encoded.
    if (answered_) return;
    answer(StandardMethodCodec::encodeSuccessEnvelope(value));
}

void MethodResult::error(const QString& code, const std::optional<QString>& message, const EncodableValue& details) {
    if (answered_) return;
    answer(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

// The same empty reply that EngineMessenger sends when a channel has no handler, so the caller
// cannot tell the two apart.
void MethodResult::notImplemented() { answer(QByteArray()); }

MethodChannel::MethodChannel(BinaryMessenger* messenger, QString name)
    : messenger_(messenger), name_(std::move(name)) {}

MethodChannel::~MethodChannel() {
    // A channel used just for outgoing calls must not remove a handler that another object set
    // under the same name.
    if (hasHandler_) messenger_->setMessageHandler(name_, {});
}

// Takes its parameters by value because the coroutine may outlive the caller's arguments. Failures
// to encode, a missing implementation and error replies come out as exceptions when the task is
// awaited.
QCoro::Task<EncodableValue> MethodChannel::invoke(QString method, EncodableValue arguments) {
    // Nothing of `this` is used after the first suspension: the channel may be gone by then.
    const QString channel = name_;
    const QByteArray message = StandardMethodCodec::encodeMethodCall({method, std::move(arguments)});
    const QByteArray reply = co_await ReplyAwaiter(messenger_, channel, message);
    co_return decodeReply(channel, method, reply);
}

QCoro::Task<std::optional<EncodableValue>> MethodChannel::invokeIfHandled(QString method, EncodableValue arguments) {
    const QString channel = name_;
    const QByteArray message = StandardMethodCodec::encodeMethodCall({method, std::move(arguments)});
    const QByteArray reply = co_await ReplyAwaiter(messenger_, channel, message);
    // An empty reply becomes nullopt here instead of MissingPluginException; error envelopes still
    // throw.
    if (reply.isEmpty()) co_return std::nullopt;
    co_return decodeReply(channel, method, reply);
}

void MethodChannel::invokeMethod(const QString& method, const EncodableValue& arguments,
                                 std::function<void(const EncodableValue&)> onSuccess,
                                 std::function<void(std::exception_ptr)> onFailure) {
    QByteArray message;
    try {
        message = StandardMethodCodec::encodeMethodCall({method, arguments});
    } catch (const CodecError&) {
        // Failures arrive from the loop like every other answer.
        QTimer::singleShot(0, [onFailure = std::move(onFailure), error = std::current_exception()]() {
            if (onFailure) onFailure(error);
        });
        return;
    }
    // Captures copies of the channel and method names, so the channel may be destroyed before the
    // reply comes.
    messenger_->send(name_, message,
                     [channel = name_, method, onSuccess = std::move(onSuccess),
                      onFailure = std::move(onFailure)](const QByteArray& reply) {
                         EncodableValue value;
                         std::exception_ptr error;
                         try {
                             value = decodeReply(channel, method, reply);
                         } catch (...) {
                             error = std::current_exception();
                         }
                         // The callbacks run outside the try block, so an exception thrown by
                         // onSuccess is not handed to onFailure as a failed call.
                         if (error) {
                             if (onFailure) onFailure(error);
                         } else if (onSuccess) {
                             onSuccess(value);
                         }
                     });
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    // Read before the handler is moved into the lambda below, which would leave it unspecified.
    hasHandler_ = static_cast<bool>(handler);
    if (!handler) {
        messenger_->setMessageHandler(name_, {});
        return;
    }
    messenger_->setMessageHandler(name_, [handler = std::move(handler)](const QByteArray& message, BinaryReply reply) {
        dispatch(handler, message, std::move(reply));
    });
}

// Decodes one call, runs the handler and sees that the call gets its reply. If the handler keeps
// the result, nothing is sent here and the result answers later through the shared state. If it
// throws with the result unanswered, unwinding sets `dropped`, but `failure` takes precedence and
// the sender gets one "error" reply.
void MethodChannel::dispatch(const MethodCallHandler& handler, const QByteArray& message, BinaryReply reply) {
    auto state = std::make_shared<CallState>();
    state->reply = std::move(reply);
    MethodCall call;
    try {
        call = StandardMethodCodec::decodeMethodCall(message);
    } catch (const CodecError& e) {
        // The handler does not run for a message that is not a valid call.
        state->send(StandardMethodCodec::encodeErrorEnvelope(QStringLiteral("bad_call"), QString::fromUtf8(e.what())));
        return;
    }
    // A result dropped while the handler runs may be dropped by an exception on its way out: the
    // dispatcher decides once the handler has returned or thrown.
    auto result = std::make_unique<MethodResult>([state](const QByteArray& bytes) { state->send(bytes); },
                                                 [state]() {
                                                     if (state->inHandler)
                                                         state->dropped = true;
                                                     else
                                                         state->send(noReplyEnvelope());
                                                 });
    std::optional<QString> failure;
    try {
        handler(call, std::move(result));
    } catch (const std::exception& e) {
        // Catches also a CodecError from MethodResult::success, so a value that cannot be encoded
        // reaches the caller as an error.
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // From here on, a kept result that is destroyed unanswered sends "no_reply" by itself.
    state->inHandler = false;
    if (failure) {
        qCWarning(lcEngine).noquote() << "handler of" << call.method << "failed";
        // Has no effect if the handler answered before it threw, since the first answer stands.
        state->send(StandardMethodCodec::encodeErrorEnvelope(QStringLiteral("error"), failure));
    } else if (state->dropped) {
        state->send(noReplyEnvelope());
    }
}

}  // namespace orvel::engine
