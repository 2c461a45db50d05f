/*
 * Links chats to calls: it follows the current call controller, listens to the chat repository's
 * incoming signals on its behalf and opens the call screen when a call starts to ring. A new
 * controller leads to attach, which waits for the repository and then subscribes; each signal goes
 * to routeIncomingPayload, which files a card or passes a call signal on to the controller. The
 * resulting state change comes back through onStateChanged. alive_ and generation_ keep a late
 * repository answer from acting on a destroyed host or for a replaced controller.
 */
#include "calls/host/CallHost.h"

#include "calls/CallsLog.h"
#include "calls/controller/CallProviders.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/async/Spawn.h"
#include "core/navigation/Navigator.h"
#include "core/navigation/RouteArgs.h"
#include "data/keys/ConfirmKeyProviders.h"

namespace orvel::calls {

namespace {

// The wait can outlast the host, and subscribe captures the host's pointer, so alive is tested
// before it is called. A failed load ends quietly and leaves the host not listening until another
// controller is attached.
QCoro::Task<> subscribeWhenReady(ProviderContainer* container, std::weak_ptr<bool> alive, quint64 generation,
                                 std::function<void(std::shared_ptr<chats::ChatRepository>, quint64)> subscribe) {
    std::shared_ptr<chats::ChatRepository> repository;
    try {
        repository = co_await container->readFuture(chats::chatRepositoryProvider);
    } catch (...) {
        co_return;
    }
    if (alive.expired() || !repository) co_return;
    subscribe(std::move(repository), generation);
}

// Holding the controller by value keeps it alive until the signal is handled, even if the host
// attaches another one meanwhile.
QCoro::Task<> handleQuietly(std::shared_ptr<CallController> controller, CallSignal signal, QString sender) {
    try {
        co_await controller->handleCallSignal(std::move(signal), std::move(sender));
    } catch (...) {
        qCInfo(lcCalls) << "a call signal could not be handled";
    }
}

// Splitting at the colons compares whole ids, so an id that is just a part of another does not
// match.
bool isPersonOfDirect(const QString& conversationId, const QString& userId) {
    return isDirectConversation(conversationId) && conversationId.split(QLatin1Char(':')).contains(userId);
}

}  // namespace

CallHost::CallHost(ProviderContainer& container, RouteOpener openRoute)
    : container_(container), openRoute_(std::move(openRoute)) {
    if (!openRoute_)
        openRoute_ = [&container](const QString& location) {
            if (std::shared_ptr<Navigator> navigator = container.read(navigatorProvider))
                navigator->pushLocation(location);
            else
                qCWarning(lcCalls) << "no navigator for the incoming call screen";
        };
    controllerWatch_.emplace(container_.listen(
        callControllerProvider, [this](const auto&, const std::shared_ptr<CallController>& next) { attach(next); },
        true));
    // Its value is not used: listening keeps the registration running while signed in.
    confirmKeyWatch_.emplace(container_.listen(
        data::confirmKeyProvider, [](const auto&, const auto&) {}, true));
    stateWatch_.emplace(container_.listen(
        callStateProvider,
        [this](const std::optional<CallState>& previous, const CallState& next) { onStateChanged(previous, next); }));
}

CallHost::~CallHost() {
    *alive_ = false;
    signals_.cancel();
}

// The old subscription ends before the new one is requested, so two controllers are not served at
// once. Attaching A makes the generation 1 and B makes it 2; if A's repository answer then arrives
// with 1, it is ignored. A null controller just ends the listening.
void CallHost::attach(std::shared_ptr<CallController> controller) {
    if (controller == attached_) return;
    attached_ = std::move(controller);
    signals_.cancel();
    subscribed_ = false;
    const quint64 generation = ++generation_;
    if (!attached_) return;
    spawn(subscribeWhenReady(&container_, alive_, generation,
                             [this](std::shared_ptr<chats::ChatRepository> repository, quint64 asked) {
                                 if (asked != generation_ || !attached_) return;
                                 signals_ = repository->incomingSignals().listen(
                                     [this](const chats::IncomingSignal& event) { routeIncomingPayload(event); });
                                 subscribed_ = true;
                             }),
          QStringLiteral("calls"));
}

void CallHost::routeIncomingPayload(const chats::IncomingSignal& event) {
    if (!attached_) return;
    const nlohmann::ordered_json& payload = event.signal;
    const bool fromMe = event.senderUserId == attached_->myUserId();
    // is_object comes before the key lookups because a payload may be any JSON value. A card from
    // the user's own account skips this branch.
    if (!fromMe && payload.is_object() && payload.contains("t") && payload.at("t") == "secretary_card") {
        const bool sameConversation =
            payload.contains("conversation_id") && payload.at("conversation_id").is_string() &&
            QString::fromStdString(payload.at("conversation_id").get<std::string>()) == event.conversationId;
        if (sameConversation && isPersonOfDirect(event.conversationId, event.senderUserId)) {
            const SecretaryCardReceiver receive = container_.read(secretaryCardReceiverProvider);
            // A card that is not taken, or finds no receiver, goes on to the call signal parser
            // below, where a parse failure drops it.
            if (receive && receive(payload, event.conversationId, event.senderUserId)) return;
        }
    }
    CallSignal signal;
    try {
        signal = parseCallSignal(payload);
    } catch (...) {
        return;
    }
    // A member of one conversation cannot ring or cancel a call in another.
    if (signal.conversationId != event.conversationId) return;
    spawn(handleQuietly(attached_, std::move(signal), event.senderUserId), QStringLiteral("calls"));
}

// Reacts to the step into ringing, not to the state itself: a repeated ringing does not push a
// second screen, while ringing with no previous state counts as a new call.
void CallHost::onStateChanged(const std::optional<CallState>& previous, CallState next) {
    // Only a call that rings here opens the screen; the caller's own call rings on its screen.
    if (next != CallState::ringing || previous == CallState::ringing || !attached_ || attached_->outgoing()) return;
    const std::optional<CallSignal>& invite = attached_->pendingInvite();
    const std::optional<CallRecord>& call = attached_->currentCall();
    // Both are needed for the route: the peer and the call kind come from the record, the
    // conversation from the invite.
    if (!invite || !call) {
        qCWarning(lcCalls) << "a ringing call without its invite or record";
        return;
    }
    CallRoute route;
    route.peer = call->createdBy;
    route.chat = invite->conversationId;
    route.video = call->kind == CallKind::video;
    route.incoming = true;
    qCInfo(lcCalls) << "opening the incoming call screen";
    openRoute_(callRoute(route));
}

}  // namespace orvel::calls
