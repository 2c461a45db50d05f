/*
 * Builds the calling feature's objects and ties their lifetimes to the provider container. The
 * room factory goes into the media session, and the session, the secretary service, the screen
 * channel and an API client go into the controller. Inputs taken with watch rebuild what depends
 * on them, while access tokens and outgoing signals are looked up through the container at the
 * moment of use. Teardown hangs on onDispose, and the state notifier mirrors whichever controller
 * is current.
 */
#include "calls/controller/CallProviders.h"

#include "calls/room/LiveKitCallRoom.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/async/Spawn.h"
#include "core/host/AppMessenger.h"
#include "core/providers/AppProviders.h"
#include "data/net/ApiClients.h"
#include "data/net/ApiException.h"
#include "data/net/NetProviders.h"
#include "data/session/SessionProviders.h"
#include "data/tls/PinConfig.h"
#include "data/transport/EnqueueSignal.h"
#include "data/transport/PacketTransport.h"

namespace orvel::calls {

using data::ApiException;
using data::callsBaseUrl;
using data::HttpClient;
using data::HttpClientFactory;
using data::httpClientFactoryProvider;
using data::identityProvider;
using data::PacketTransport;
using data::serverConfigProvider;
using data::SessionController;
using data::sessionControllerProvider;

namespace {

// The local shared pointer lives in the coroutine frame, so the session controller survives the
// wait for its token.
QCoro::Task<QString> callsAccessToken(ProviderContainer* container) {
    std::shared_ptr<SessionController> session = container->read(sessionControllerProvider);
    if (!session) throw ApiException(401, QStringLiteral("unauthorized"), QStringLiteral("Войдите заново."));
    QCoro::Task<QString> fetch = session->getAccessToken(false);
    co_return co_await std::move(fetch);
}

// Every member of the conversation receives the signal; the recipients only say who acts on it.
QCoro::Task<> sendCallSignal(ProviderContainer* container, CallSignal signal) {
    const std::shared_ptr<chats::ChatRepository> repository =
        co_await container->readFuture(chats::chatRepositoryProvider);
    // A repository without a transport sends nothing, and the task still completes normally, so
    // completion alone does not prove that the signal was queued.
    if (const std::shared_ptr<PacketTransport> transport = repository->transport())
        co_await enqueueSignal(*transport, signal.conversationId, callSignalToJson(signal));
}

// Takes the pointer by value so that the session stays alive until its asynchronous dispose has
// finished, even after the provider has dropped it.
QCoro::Task<> disposeSession(std::shared_ptr<CallSession> session) { co_await session->dispose(); }

}  // namespace

const Provider<CallRoomFactory> callRoomFactoryProvider(QStringLiteral("callRoomFactoryProvider"),
                                                        [](Ref&) { return liveKitCallRoomFactory(); });

const Provider<std::shared_ptr<CallSession>> callSessionProvider(QStringLiteral("callSessionProvider"), [](Ref& ref) {
    auto session = std::make_shared<CallSession>(ref.watch(callRoomFactoryProvider));
    // The room's address goes through the same pin policy as every other connection.
    const data::PinConfigPtr pins = ref.watch(data::pinConfigProvider);
    // Any mode other than pinned refuses the address. The pins are captured by value, and because
    // they are watched, a new pin config rebuilds the session and with it the controller.
    session->setRoomUrlPolicy([pins](const QUrl& url) { return data::netModeFor(url, pins) == data::NetMode::pinned; });
    ref.onDispose([session] { spawn(disposeSession(session), QStringLiteral("calls")); });
    return session;
});

const Provider<std::shared_ptr<CallScreenChannel>> callScreenChannelProvider(
    QStringLiteral("callScreenChannelProvider"), [](Ref&) { return hostCallScreenChannel(appMessenger()); });

const Provider<std::shared_ptr<CallController>> callControllerProvider(
    QStringLiteral("callControllerProvider"), [](Ref& ref) -> std::shared_ptr<CallController> {
        const std::optional<QUrl> base = callsBaseUrl(ref.watch(serverConfigProvider));
        const std::optional<Identity> identity = ref.watch(identityProvider);
        // Readers of this provider must expect null, as the state notifier below does.
        if (!base || !identity) return nullptr;
        // The token and signal lambdas run after this builder has returned, so they keep the
        // container's address, and the container must outlive them.
        ProviderContainer* container = &ref.container();
        const HttpClientFactory http = ref.watch(httpClientFactoryProvider);
        CallController::Deps deps;
        deps.api = std::make_shared<CallsApi>(
            *base, [container] { return callsAccessToken(container); }, std::shared_ptr<HttpClient>(http(*base)));
        deps.session = ref.watch(callSessionProvider);
        deps.myUserId = identity->userId;
        deps.sendSignal = [container](CallSignal signal, QStringList) {
            return sendCallSignal(container, std::move(signal));
        };
        deps.secretary = ref.watch(secretaryServiceProvider);
        deps.screenChannel = ref.watch(callScreenChannelProvider);
        // Read rather than watched, so a change of timer factory does not replace the controller
        // in the middle of a call.
        deps.timers = ref.read(timersProvider);
        std::shared_ptr<CallController> controller = CallController::create(std::move(deps));
        ref.onDispose([controller] { controller->dispose(); });
        return controller;
    });

CallState CallStateNotifier::build(Ref& ref) {
    // A rebuild may bring another controller, so the old subscription goes first and a late state
    // of the previous one cannot overwrite the new value.
    subscription_.cancel();
    const std::shared_ptr<CallController> controller = ref.watch(callControllerProvider);
    if (!controller) return CallState::idle;
    subscription_ = controller->states().listen([this](const CallState& state) {
        if (mounted()) setState(state);
    });
    ref.onDispose([this] { subscription_.cancel(); });
    return controller->state();
}

const NotifierProvider<CallStateNotifier> callStateProvider(QStringLiteral("callStateProvider"));

}  // namespace orvel::calls
