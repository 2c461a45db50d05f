#include "shell/routing/RouterProvider.h"

#include "core/hooks/ShellInputs.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "shell/routing/AppRouter.h"

namespace orvel::shell {

namespace {

// The setting "onboarded", read at each redirect run.
std::function<bool()> onboardedReader(Ref& ref) {
    return [store = ref.read(settingsStoreProvider)] { return store->onboarded(); };
}

// The router with the refresh signal it follows; members go in reverse order, so the router is
// destroyed before its signal.
struct RoutedSession {
    std::unique_ptr<SessionRefreshSignal> signal;
    std::unique_ptr<Router> router;
};

}  // namespace

const Provider<std::shared_ptr<Router>> routerProvider("routerProvider", [](Ref& ref) {
    auto session = std::make_shared<RoutedSession>();
    session->signal = std::make_unique<SessionRefreshSignal>(ref.read(sessionStateProvider));
    session->router = makeAppRouter(*session->signal, onboardedReader(ref));
    ref.listen(sessionStateProvider,
               [signal = session->signal.get()](const std::optional<AuthState>&, const AuthState& next) {
                   signal->setValue(next);
               });
    return std::shared_ptr<Router>(session, session->router.get());
});

}  // namespace orvel::shell
