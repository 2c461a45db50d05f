/*
 * Keeps at most one combination on record as registered with the host. registerHotkey has
 * unregister release the current one, then offers candidates one by one until the host accepts;
 * presses come back over the same channel as a signal. The flag behind alive_ can outlive the
 * service and tells a suspended registration that it is gone.
 */
#include "core/host/GlobalHotkeyService.h"

#include "core/CoreLog.h"
#include "core/host/HostCall.h"

namespace orvel {

GlobalHotkeyService::GlobalHotkeyService(engine::BinaryMessenger* messenger, TimerFactory& timers, QObject* parent)
    : QObject(parent), timers_(timers) {
    if (!messenger) return;
    channel_ = std::make_unique<engine::MethodChannel>(messenger, QString::fromLatin1(kChannel));
    channel_->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            result->success();
            if (call.method == QLatin1String("pressed")) emit pressed();
        });
}

GlobalHotkeyService::~GlobalHotkeyService() { *alive_ = false; }

void GlobalHotkeyService::dispose() {
    if (channel_) channel_->setMethodCallHandler({});
}

QCoro::Task<std::optional<HotkeyCombo>> GlobalHotkeyService::registerHotkey(std::vector<HotkeyCombo> candidates) {
    // A copy in the frame, since alive_ itself cannot be read once the service is destroyed.
    const auto alive = alive_;
    co_await unregister();
    // The flag is tested before channel_, which is a member and may no longer exist.
    if (!*alive || !channel_) co_return std::nullopt;
    for (const HotkeyCombo& candidate : candidates) {
        if (candidate.isSkipped()) continue;
        const HostReply reply = co_await callHost(*channel_, QStringLiteral("register"), candidate.toArguments(),
                                                  &timers_, kHostReplyTimeoutMs);
        if (!*alive) co_return std::nullopt;
        switch (reply.kind) {
            case HostReply::Kind::Value:
                if (reply.value.asBool() == true) {
                    current_ = candidate;
                    qCInfo(lcCore) << "global hotkey" << candidate.describe();
                    co_return candidate;
                }
                // A reply other than true is a refusal of this candidate only, so the next one is
                // offered.
                break;
            case HostReply::Kind::Missing:
                co_return std::nullopt;
            case HostReply::Kind::Timeout:
                qCWarning(lcCore) << "hotkey host did not answer";
                // Ends the whole attempt: waiting out each of three candidates could take 15
                // seconds.
                co_return std::nullopt;
            case HostReply::Kind::PlatformError:
            case HostReply::Kind::Failure:
                std::rethrow_exception(reply.error);
        }
    }
    qCInfo(lcCore) << "no global hotkey: every candidate was refused";
    co_return std::nullopt;
}

QCoro::Task<> GlobalHotkeyService::unregister() {
    if (!current_ || !channel_) co_return;
    // Cleared before the wait, so a second unregister meanwhile returns at once, and current() is
    // empty whatever the host answers. A missing handler or a timeout then passes without an
    // error.
    current_.reset();
    const HostReply reply =
        co_await callHost(*channel_, QStringLiteral("unregister"), {}, &timers_, kHostReplyTimeoutMs);
    if (reply.kind == HostReply::Kind::PlatformError || reply.kind == HostReply::Kind::Failure)
        std::rethrow_exception(reply.error);
}

}  // namespace orvel
