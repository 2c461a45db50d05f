/*
 * Carries traffic both ways over one method channel. Calls from the host are answered at once and
 * then turned into signals; calls to the host go through callHost, and their reply is reduced to a
 * value, a list, a bool or none. Without a messenger no channel is created, so no signal is raised
 * from the host and outgoing calls end at once.
 */
#include "core/host/DesktopEventHub.h"

#include "core/CoreLog.h"
#include "core/host/DropRules.h"
#include "core/host/HostCall.h"

namespace orvel {

using engine::EncodableMap;
using engine::EncodableValue;

namespace {
EncodableValue mapOf(const char* key, EncodableValue value) {
    return EncodableMap{{EncodableValue(key), std::move(value)}};
}
EncodableValue notifyArguments(const QString& title, const QString& body, const QString& tag) {
    return EncodableMap{{EncodableValue("title"), EncodableValue(title)},
                        {EncodableValue("body"), EncodableValue(body)},
                        {EncodableValue("tag"), EncodableValue(tag)}};
}
}  // namespace

DesktopEventHub::DesktopEventHub(engine::BinaryMessenger* messenger, QObject* parent) : QObject(parent) {
    if (!messenger) return;
    channel_ = std::make_unique<engine::MethodChannel>(messenger, QString::fromLatin1(kChannel));
    channel_->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            // The reply goes out before the signals, so the host does not wait for the slots. It
            // reports success even for a method that handleHostCall ignores.
            result->success();
            handleHostCall(call);
        });
}

DesktopEventHub::~DesktopEventHub() = default;

QStringList DesktopEventHub::pathsFrom(const EncodableValue& value) {
    QStringList paths;
    const auto* list = value.asList();
    if (!list) return paths;
    // The limit counts the items looked at, not those kept: of 25 items with 5 empty ones among
    // the first 20, 15 paths come back.
    for (size_t i = 0; i < list->size() && i < size_t(kMaxHostPaths); ++i) {
        const auto text = (*list)[i].asString();
        if (text && !text->isEmpty()) paths.append(*text);
    }
    return paths;
}

void DesktopEventHub::handleHostCall(const engine::MethodCall& call) {
    if (call.method == QLatin1String("onDrop")) {
        const EncodableValue* list = call.arguments.find("paths");
        if (!list) return;
        const QStringList paths = pathsFrom(*list);
        if (!paths.isEmpty()) emit filesDropped(paths);
    } else if (call.method == QLatin1String("onNotificationClick")) {
        const EncodableValue* tag = call.arguments.find("tag");
        // A click without a usable tag is still reported, with an empty tag, whereas a drop
        // without usable paths raises no signal.
        emit notificationClicked(tag ? tag->asString().value_or(QString()) : QString());
    }
}

// The parameters are taken by value because they must live in the coroutine's frame while it
// waits; callHost gets the method name by reference. No timeout is passed, so the wait lasts until
// the host answers.
QCoro::Task<std::optional<EncodableValue>> DesktopEventHub::invokeDesktop(QString method, EncodableValue arguments) {
    if (!channel_) co_return std::nullopt;
    const HostReply reply = co_await callHost(*channel_, method, std::move(arguments));
    if (reply.kind == HostReply::Kind::PlatformError) qCInfo(lcCore) << "desktop host refused" << method;
    // A failure that is neither a missing handler nor a platform error is rethrown here and
    // reaches the caller of notify, autostart or setAutostart.
    co_return reply.valueOrNone();
}

QCoro::Task<bool> DesktopEventHub::notify(QString title, QString body, QString tag) {
    // Arguments are built before the co_await (GCC 12: core/async/Spawn.cpp).
    EncodableValue arguments = notifyArguments(title, body, tag);
    const auto reply = co_await invokeDesktop(QStringLiteral("notify"), std::move(arguments));
    // False covers a missing channel, a refusal and a reply that is not a bool, as well as a plain
    // false.
    co_return reply && reply->asBool().value_or(false);
}

QCoro::Task<std::optional<QStringList>> DesktopEventHub::pickFiles(QString kind) {
    if (!channel_) co_return std::nullopt;
    EncodableValue arguments = mapOf("kind", EncodableValue(kind));
    const HostReply reply = co_await callHost(*channel_, QStringLiteral("pickFiles"), std::move(arguments));
    // Calls callHost itself because invokeDesktop would merge two cases: a missing handler means
    // there is no picker and gives none, while a platform error gives an empty list, as if nothing
    // was picked.
    if (reply.kind == HostReply::Kind::Missing) co_return std::nullopt;
    const std::optional<EncodableValue> value = reply.valueOrNone();
    co_return value ? pathsFrom(*value) : QStringList();
}

QCoro::Task<bool> DesktopEventHub::autostart() {
    const auto reply = co_await invokeDesktop(QStringLiteral("autostart"));
    co_return reply && reply->asBool().value_or(false);
}

QCoro::Task<bool> DesktopEventHub::setAutostart(bool enabled) {
    EncodableValue arguments = mapOf("enabled", EncodableValue(enabled));
    const auto reply = co_await invokeDesktop(QStringLiteral("setAutostart"), std::move(arguments));
    co_return reply && reply->asBool().value_or(false);
}

}  // namespace orvel
