/*
 * Carries a stream of events over a messenger, for the end that produces them and the end that
 * listens. listen() registers for the channel's messages and sends a "listen" call; onCall at the
 * other end passes it to the stream handler with a ChannelSink, whose events travel back as
 * envelopes, with an empty message marking the end. Both ends track a run with a shared Session,
 * whose flag silences sinks and callbacks left over from an earlier run. Callbacks registered with
 * the messenger hold the State weakly, so they may run after the channel has gone.
 */
#include <QLoggingCategory>

#include "orvel/engine/MethodChannel.h"

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

namespace orvel::engine {

namespace {

// One listen, from its start to its end or cancel.
struct Session {
    // Goes from true to false once; a new listen makes a new Session instead of reviving an old
    // one.
    bool active = true;
};

// The stream handler may keep its sink beyond the stream: once the session is inactive the calls
// do nothing and do not touch the messenger.
class ChannelSink : public EventSink {
public:
    ChannelSink(BinaryMessenger* messenger, QString name, std::shared_ptr<Session> session)
        : messenger_(messenger), name_(std::move(name)), session_(std::move(session)) {}

    void success(const EncodableValue& event) override {
        if (session_->active) messenger_->send(name_, StandardMethodCodec::encodeSuccessEnvelope(event));
    }
    void error(const QString& code, const std::optional<QString>& message, const EncodableValue& details) override {
        if (session_->active) messenger_->send(name_, StandardMethodCodec::encodeErrorEnvelope(code, message, details));
    }
    void endOfStream() override {
        if (!session_->active) return;
        // Cleared before sending, so nothing can follow the end marker. The State still holds this
        // inactive session, which is why onCall tests the flag as well as the pointer.
        session_->active = false;
        messenger_->send(name_, QByteArray());
    }

private:
    BinaryMessenger* messenger_;
    QString name_;
    std::shared_ptr<Session> session_;
};

}  // namespace

struct EventChannel::State {
    BinaryMessenger* messenger;
    QString name;

    // Stream side.
    std::optional<StreamHandler> handler;
    std::shared_ptr<Session> stream;

    // Listening side.
    std::shared_ptr<Session> listening;
    EncodableValue listenArguments;

    // Silences the sink without a word to the listener and without calling onCancel; callers that
    // want either do it themselves.
    void endStream() {
        if (!stream) return;
        stream->active = false;
        stream.reset();
    }

    // Needs `handler` to be set, which the message handler made in setStreamHandler checks first.
    void onCall(const MethodCall& call, std::unique_ptr<MethodResult> result) {
        // Despite its name it answers both ways: the error if there is one, otherwise success.
        const auto refuse = [&](const std::optional<PlatformException>& error) {
            if (error)
                result->error(error->code, error->message, error->details);
            else
                result->success();
        };
        if (call.method == QLatin1String("listen")) {
            // A new listen replaces the running one.
            if (stream && stream->active) {
                // The old session ends before onCancel runs, so events sent from inside onCancel
                // are dropped. An error that onCancel returns here is ignored.
                endStream();
                if (handler->onCancel) handler->onCancel(EncodableValue());
            }
            stream = std::make_shared<Session>();
            // Keeps this call's session at hand, because onListen may end or replace `stream`
            // while it runs; the comparisons below then leave a newer stream alone.
            auto session = stream;
            std::optional<PlatformException> error;
            try {
                if (handler->onListen)
                    error = handler->onListen(call.arguments, std::make_unique<ChannelSink>(messenger, name, session));
            } catch (...) {
                session->active = false;
                if (stream == session) stream.reset();
                // Passed on to MethodChannel::dispatch, which turns the exception into an error
                // reply.
                throw;
            }
            if (error) {
                session->active = false;
                if (stream == session) stream.reset();
            }
            refuse(error);
        } else if (call.method == QLatin1String("cancel")) {
            // Reached also when the stream ended by itself; endStream then clears the inactive
            // session left behind.
            if (!stream || !stream->active) {
                endStream();
                result->error(QStringLiteral("error"), QStringLiteral("no active stream to cancel"));
                return;
            }
            endStream();
            refuse(handler->onCancel ? handler->onCancel(call.arguments) : std::nullopt);
        } else {
            result->notImplemented();
        }
    }

    // Ends the listening side's current session, if it is `session`.
    void finishListening(const std::shared_ptr<Session>& session) {
        session->active = false;
        // A session that is no longer the current one must not take away the message handler of
        // its successor.
        if (listening != session) return;
        listening.reset();
        messenger->setMessageHandler(name, {});
    }
};

EventChannel::EventChannel(BinaryMessenger* messenger, QString name)
    : state_(std::make_shared<State>(State{messenger, std::move(name), {}, {}, {}, {}})) {}

// Removes the message handler for the stream side only if this object has a stream handler, so a
// channel without one leaves other registrations under that name alone. A listening channel still
// tells the other end through cancel().
EventChannel::~EventChannel() {
    if (state_->handler) {
        state_->endStream();
        state_->messenger->setMessageHandler(state_->name, {});
        state_->handler.reset();
    }
    cancel();
}

void EventChannel::setStreamHandler(std::optional<StreamHandler> handler) {
    State* state = state_.get();
    // A stream running under the old handler stops here without its onCancel.
    state->endStream();
    state->handler = std::move(handler);
    if (!state->handler) {
        state->messenger->setMessageHandler(state->name, {});
        return;
    }
    std::weak_ptr<State> weak = state_;
    state->messenger->setMessageHandler(state->name, [weak](const QByteArray& message, BinaryReply reply) {
        MethodChannel::dispatch(
            [weak](const MethodCall& call, std::unique_ptr<MethodResult> result) {
                // The lock keeps the State alive until onCall returns, even if the channel is
                // destroyed meanwhile. With the State or its handler gone, the call is answered as
                // not implemented.
                if (auto state = weak.lock()) {
                    if (state->handler) return state->onCall(call, std::move(result));
                }
                result->notImplemented();
            },
            message, std::move(reply));
    });
}

bool EventChannel::isListening() const { return static_cast<bool>(state_->listening); }

// Events, errors and the end reach `listener` through the message handler; the reply to the
// "listen" call matters only when it refuses the stream.
void EventChannel::listen(const EncodableValue& arguments, Listener listener) {
    cancel();
    auto session = std::make_shared<Session>();
    state_->listening = session;
    // Kept so that cancel() can send the same arguments.
    state_->listenArguments = arguments;
    auto callbacks = std::make_shared<Listener>(std::move(listener));
    std::weak_ptr<State> weak = state_;
    const QString name = state_->name;

    auto fail = [weak, session, callbacks](const PlatformException& error) {
        if (auto state = weak.lock()) state->finishListening(session);
        if (callbacks->onError) callbacks->onError(error);
    };

    // Registered before the call is sent, because onListen may emit events before its reply goes
    // out.
    state_->messenger->setMessageHandler(
        name, [weak, session, callbacks, fail](const QByteArray& message, const BinaryReply& reply) {
            if (reply) reply(QByteArray());
            if (!session->active) return;
            if (message.isEmpty()) {
                // The session is finished before onDone, so the callback finds isListening() false
                // and may listen again.
                if (auto state = weak.lock()) state->finishListening(session);
                if (callbacks->onDone) callbacks->onDone();
                return;
            }
            try {
                MethodEnvelope envelope = StandardMethodCodec::decodeEnvelope(message);
                if (envelope.success) {
                    if (callbacks->onEvent) callbacks->onEvent(envelope.value);
                } else if (callbacks->onError) {
                    // An error event does not end the stream, nor does an undecodable one below;
                    // later events are still delivered.
                    callbacks->onError(PlatformException(envelope.code, envelope.message, envelope.details));
                }
            } catch (const CodecError& e) {
                qCWarning(lcEngine).noquote() << "undecodable event on" << message.size() << "bytes";
                if (callbacks->onError)
                    callbacks->onError(PlatformException(QStringLiteral("bad_event"), QString::fromUtf8(e.what())));
            }
        });

    state_->messenger->send(
        name, StandardMethodCodec::encodeMethodCall({QStringLiteral("listen"), arguments}),
        [session, fail, name](const QByteArray& reply) {
            // Cancelled or ended before the reply came: the listener is not told of a late
            // refusal.
            if (!session->active) return;
            if (reply.isEmpty()) {
                fail(PlatformException(QStringLiteral("not_implemented"),
                                       QStringLiteral("no stream handler on channel %1: not implemented").arg(name)));
                return;
            }
            try {
                MethodEnvelope envelope = StandardMethodCodec::decodeEnvelope(reply);
                if (!envelope.success) fail(PlatformException(envelope.code, envelope.message, envelope.details));
            } catch (const CodecError& e) {
                fail(PlatformException(QStringLiteral("bad_reply"), QString::fromUtf8(e.what())));
            }
        });
}

// Finishes the session before sending, so events still under way are dropped; onDone is not
// called. Without a session it does nothing.
void EventChannel::cancel() {
    auto session = state_->listening;
    if (!session) return;
    state_->finishListening(session);
    const QByteArray call =
        StandardMethodCodec::encodeMethodCall({QStringLiteral("cancel"), std::exchange(state_->listenArguments, {})});
    // Captures nothing of the channel, since the destructor calls cancel() and the reply arrives
    // after it.
    state_->messenger->send(state_->name, call, [](const QByteArray& reply) {
        if (reply.isEmpty()) return;
        try {
            if (!StandardMethodCodec::decodeEnvelope(reply).success) qCDebug(lcEngine) << "stream cancel refused";
        } catch (const CodecError&) {
            qCDebug(lcEngine) << "undecodable answer to a stream cancel";
        }
    });
}

}  // namespace orvel::engine
