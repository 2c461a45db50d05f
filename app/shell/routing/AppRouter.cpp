/*
 * Creates the application's router with a redirect based on the session, and refreshes it whenever
 * the session changes.
 */
#include "shell/routing/AppRouter.h"

#include "shell/routing/Redirect.h"

namespace orvel::shell {

Router::Redirect appRedirect(const SessionRefreshSignal& session, std::function<bool()> onboarded,
                             const FlagNotifier& memoryEnabled) {
    // The session and the flag are captured by reference to read their current values at each run,
    // so both must outlive the router.
    return [&session, onboarded = std::move(onboarded), &memoryEnabled](const Location& location) {
        // An empty function counts as not onboarded.
        const bool isOnboarded = onboarded && onboarded();
        if (auto target = redirectBySession(session.value(), location.path, isOnboarded)) return target;
        return redirectMemoryRoute(location.path, memoryEnabled.value());
    };
}

std::unique_ptr<Router> makeAppRouter(SessionRefreshSignal& session, std::function<bool()> onboarded,
                                      const QString& initialLocation) {
    auto router = std::make_unique<Router>(RouteTable::application(), appRedirect(session, std::move(onboarded)),
                                           initialLocation);
    // With the router as receiver, the connection ends when the router is destroyed.
    QObject::connect(&session, &SessionRefreshSignal::changed, router.get(), &Router::refresh);
    return router;
}

}  // namespace orvel::shell
