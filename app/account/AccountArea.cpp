/*
 * Connects the account area to the shell: it installs the session, registers the screens and hands
 * over two functions that derive the session state and the profile name from providers. Work that
 * needs the provider container is queued in withContainer and fills the shell hooks when that
 * callback runs. Both hooks look up the API client at each call, not at installation, so they
 * answer null while there is no client.
 */
#include "account/AccountArea.h"

#include "account/api/CrashApi.h"
#include "account/api/PushRegistrar.h"
#include "account/session/AuthController.h"
#include "account/session/ProfileProviders.h"
#include "account/session/SessionBinding.h"
#include "account/signin/AuthApiProvider.h"
#include "core/hooks/ShellHooks.h"
#include "core/screens/ScreenRegistry.h"
#include "data/net/NetProviders.h"

namespace orvel::account {

// Reduces the sign-in state to the few values the router tells apart. Only isNew is carried over
// from a signed-in state, so a change to anything else in it gives an equal result. A state that
// passes none of the three checks counts as starting.
orvel::AuthState shellSessionState(Ref& ref) {
    const AuthState state = ref.watch(authControllerProvider);
    if (const AuthSignedIn* signedIn = signedInOf(state)) return orvel::AuthState::signedIn(signedIn->isNew);
    if (phoneStepOf(state)) return orvel::AuthState::phoneStep();
    if (storeLockedOf(state)) return orvel::AuthState::storeLocked();
    return orvel::AuthState::starting();
}

QString shellProfileName(Ref& ref) { return ref.watch(selfSummaryProvider).name; }

// Ties each name the shell asks for to a component of the QML module. The two names may differ:
// SignInScreen leads to PhoneSignInScreen, and OnDeviceModelScreen to OnDeviceAiScreen. When a QML
// component is renamed, change the second name and leave the first.
void registerAccountScreens() {
    const QString module = QStringLiteral("Orvel.Account");
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.registerScreen(QStringLiteral("SignInScreen"), {module, QStringLiteral("PhoneSignInScreen")});
    screens.registerScreen(QStringLiteral("ProfileNameScreen"), {module, QStringLiteral("ProfileNameScreen")});
    screens.registerScreen(QStringLiteral("LinkComputerScreen"), {module, QStringLiteral("ComputerLinkScreen")});
    screens.registerScreen(QStringLiteral("ApproveComputerScreen"), {module, QStringLiteral("PhoneLinkScreen")});
    screens.registerScreen(QStringLiteral("DevicesScreen"), {module, QStringLiteral("DevicesScreen")});
    screens.registerScreen(QStringLiteral("InvitesScreen"), {module, QStringLiteral("InvitesScreen")});
    screens.registerScreen(QStringLiteral("ProfileScreen"), {module, QStringLiteral("ProfileScreen")});
    screens.registerScreen(QStringLiteral("SettingsScreen"), {module, QStringLiteral("SettingsScreen")});
    screens.registerScreen(QStringLiteral("OnDeviceModelScreen"), {module, QStringLiteral("OnDeviceAiScreen")});
    screens.registerScreen(QStringLiteral("ContactsScreen"), {module, QStringLiteral("ContactsScreen")});
}

PushRegistrarFactory pushRegistrarFactory(ProviderContainer& container) {
    // The container is captured by reference, so it must outlive the returned factory. A registrar
    // keeps the client it was made with; to use a newer client, call the factory again.
    return [&container]() -> std::shared_ptr<PushTokenRegistrar> {
        std::shared_ptr<data::ApiClient> client = container.read(data::apiClientProvider);
        if (!client) return nullptr;
        return std::make_shared<PushRegistrar>(std::move(client), container.read(pushTokenGetterProvider));
    };
}

void installAccountArea(AreaInstall& install) {
    installAccountSession();
    registerAccountScreens();
    install.shellInputs.session = shellSessionState;
    install.shellInputs.profileName = shellProfileName;
    install.withContainer.push_back([](ProviderContainer& container) {
        const std::shared_ptr<ShellHooks> hooks = container.read(shellHooksProvider);
        hooks->pushRegistrar = pushRegistrarFactory(container);
        // This hook also holds a reference to the container and must not be called after the
        // container is gone.
        hooks->crashApi = [&container]() -> std::shared_ptr<CrashApiClient> {
            std::shared_ptr<data::ApiClient> client = container.read(data::apiClientProvider);
            if (!client) return nullptr;
            return std::make_shared<ApiCrashClient>(std::move(client));
        };
    });
}

}  // namespace orvel::account
