/*
 * Asks the host over a method channel to block screen capture and to tell whether the screen is
 * being captured. `count_` is shared by the screens using one guard object, so each enable must be
 * matched by one disable; the host is told to lift protection only when the last screen leaves.
 */
#include "media/private/ScreenGuard.h"

#include "core/host/AppMessenger.h"
#include "core/host/HostCall.h"
#include "orvel/engine/MethodChannel.h"

namespace orvel::media {

namespace {

class HostScreenGuard final : public ScreenGuard {
public:
    explicit HostScreenGuard(engine::BinaryMessenger* messenger) {
        if (messenger) channel_ = std::make_shared<engine::MethodChannel>(messenger, QString::fromLatin1(kChannel));
    }

    QCoro::Task<GuardLevel> enableScreenGuard() override {
        if (!captureGuardSupported()) co_return GuardLevel::none;
        // Counted before the channel check and whatever the host replies, so the matching disable
        // balances even a failed enable.
        ++count_;
        if (!channel_) co_return GuardLevel::none;
        // The local shared pointer keeps the channel alive while the call is awaited, even if the
        // guard is released.
        std::shared_ptr<engine::MethodChannel> channel = channel_;
        const HostReply reply = co_await callHost(*channel, QStringLiteral("enable"));
        const std::optional<engine::EncodableValue> value = reply.valueOrNone();
        // Only an explicit true counts as protection; no value or another type gives `none`.
        co_return value && value->asBool() == std::optional<bool>(true) ? GuardLevel::blocked : GuardLevel::none;
    }

    QCoro::Task<> disableScreenGuard() override {
        if (!captureGuardSupported() || count_ <= 0) co_return;
        // With two screens open the first disable takes the count from 2 to 1 and sends nothing;
        // the second reaches 0 and sends "disable".
        if (--count_ > 0 || !channel_) co_return;
        std::shared_ptr<engine::MethodChannel> channel = channel_;
        const HostReply reply = co_await callHost(*channel, QStringLiteral("disable"));
        reply.valueOrNone();
    }

    QCoro::Task<bool> isScreenCaptured() override {
        if (!captureGuardSupported() || !channel_) co_return false;
        std::shared_ptr<engine::MethodChannel> channel = channel_;
        const HostReply reply = co_await callHost(*channel, QStringLiteral("isCaptured"));
        if (!reply.hasValue()) co_return false;
        co_return reply.value.asBool().value_or(false);
    }

private:
    std::shared_ptr<engine::MethodChannel> channel_;
    int count_ = 0;
};

}  // namespace

std::shared_ptr<ScreenGuard> hostScreenGuard(engine::BinaryMessenger* messenger) {
    return std::make_shared<HostScreenGuard>(messenger);
}

const Provider<std::shared_ptr<ScreenGuard>> screenGuardProvider(QStringLiteral("screenGuardProvider"),
                                                                 [](Ref&) { return hostScreenGuard(appMessenger()); });

}  // namespace orvel::media
