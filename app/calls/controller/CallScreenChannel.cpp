/*
 * Passes the wanted call window mode to the desktop host over a method channel. Each setMode
 * starts a detached task that sends the mode's name and looks at the reply only to decide whether
 * an error should surface.
 */
#include "calls/controller/CallScreenChannel.h"

#include "core/async/Spawn.h"
#include "core/host/HostCall.h"

namespace orvel::calls {

namespace {

constexpr const char* kChannel = "orvel/call_screen";

QCoro::Task<> sendMode(std::shared_ptr<engine::MethodChannel> channel, CallScreenMode mode) {
    engine::EncodableMap arguments;
    arguments.emplace_back(engine::EncodableValue(QStringLiteral("mode")),
                           engine::EncodableValue(callScreenModeName(mode)));
    const HostReply reply =
        co_await callHost(*channel, QStringLiteral("set"), engine::EncodableValue(std::move(arguments)));
    // Other reply kinds pass silently, and so does a failure or timeout that carries no exception.
    if (reply.kind == HostReply::Kind::Failure || reply.kind == HostReply::Kind::Timeout) {
        if (reply.error) std::rethrow_exception(reply.error);
    }
}

class HostCallScreenChannel final : public CallScreenChannel {
public:
    explicit HostCallScreenChannel(engine::BinaryMessenger* messenger) {
        // With a null messenger the channel stays empty and setMode does nothing.
        if (messenger) channel_ = std::make_shared<engine::MethodChannel>(messenger, QString::fromLatin1(kChannel));
    }
    void setMode(CallScreenMode mode) override {
        // The task gets its own shared reference to the channel, so destroying this object does
        // not cut off a send in progress.
        if (channel_) spawn(sendMode(channel_, mode), QStringLiteral("call_screen"));
    }

private:
    std::shared_ptr<engine::MethodChannel> channel_;
};

}  // namespace

std::shared_ptr<CallScreenChannel> hostCallScreenChannel(engine::BinaryMessenger* messenger) {
    return std::make_shared<HostCallScreenChannel>(messenger);
}

}  // namespace orvel::calls
