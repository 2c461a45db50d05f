/*
 * Carries method calls and their answers over a binary messenger in the standard encoding. An
 * incoming message is decoded and handed to the handler with a MethodResult, which sends at most
 * one answer. For an outgoing call, the reply bytes are turned back into an envelope that selects
 * the success or the failure callback.
 */
#include "platform/win32/MethodChannel.h"

namespace orvel::host::win32 {

MethodResult::MethodResult(BinaryReply reply) : reply_(std::move(reply)) {}

MethodResult::~MethodResult() {
    if (reply_) notImplemented();
}

void MethodResult::answer(const Bytes& bytes) {
    if (!reply_) return;
    // Emptying reply_ before the call makes a second answer do nothing, even one given from within
    // the reply, and leaves the destructor nothing to send. The explicit null is needed because a
    // moved-from std::function has an unspecified state.
    BinaryReply reply = std::move(reply_);
    reply_ = nullptr;
    reply(bytes);
}

void MethodResult::success(const EncodableValue& value) { answer(StandardMethodCodec::encodeSuccessEnvelope(value)); }

void MethodResult::error(const std::string& code, const std::optional<std::string>& message,
                         const EncodableValue& details) {
    answer(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

void MethodResult::notImplemented() { answer({}); }

MethodChannel::MethodChannel(BinaryMessenger* messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    if (!handler) {
        messenger_->setMessageHandler(name_, {});
        return;
    }
    // The closure owns the handler and does not refer to this channel, whose destruction does not
    // unregister it.
    messenger_->setMessageHandler(name_, [handler = std::move(handler)](const Bytes& message, BinaryReply reply) {
        std::optional<MethodCall> call = StandardMethodCodec::decodeMethodCall(message);
        // Made before the check, so that a message that does not decode is answered too.
        auto result = std::make_unique<MethodResult>(std::move(reply));
        if (!call) {
            result->error("bad_call", "the message is no method call");
            return;
        }
        handler(*call, std::move(result));
    });
}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments, Success onSuccess,
                                 Failure onFailure) {
    BinaryReply reply;
    // With neither callback the reply stays empty, which tells the messenger's other end that no
    // answer is awaited.
    if (onSuccess || onFailure) {
        reply = [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](const Bytes& bytes) {
            std::optional<MethodEnvelope> envelope =
                bytes.empty() ? std::nullopt : StandardMethodCodec::decodeEnvelope(bytes);
            if (envelope && envelope->success) {
                if (onSuccess) onSuccess(envelope->value);
            } else if (onFailure) {
                onFailure(envelope);
            }
        };
    }
    messenger_->send(name_, StandardMethodCodec::encodeMethodCall({method, arguments}), std::move(reply));
}

}  // namespace orvel::host::win32
