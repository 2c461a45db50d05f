/*
 * Wires the sign-in service to the rest of the program: the presence of an API client picks the
 * live or the demo implementation, and only the live one is given push tokens and timers.
 */
#include "account/signin/AuthApiProvider.h"

#include "account/AccountText.h"
#include "account/signin/DemoAuthApi.h"
#include "account/signin/LiveAuthApi.h"
#include "core/hooks/ShellHooks.h"
#include "core/providers/AppProviders.h"
#include "data/net/NetProviders.h"

namespace orvel::account {

const Provider<PushTokenGetter> pushTokenGetterProvider(QStringLiteral("pushTokenGetterProvider"), [](Ref& ref) {
    std::shared_ptr<PushService> push = ref.watch(pushServiceProvider);
    // An empty function is a valid result: describeDevice tests for it and sends an empty push
    // object without waiting.
    if (!push) return PushTokenGetter();
    // The getter keeps the service alive while a request for its tokens runs.
    return PushTokenGetter([push] { return push->currentToken(); });
});

const Provider<std::shared_ptr<AuthApi>> authApiProvider(
    QStringLiteral("authApiProvider"), [](Ref& ref) -> std::shared_ptr<AuthApi> {
        // Passed on as a function rather than a string, so the language is looked up at each use.
        const data::LanguageSource language = [] { return accountLanguage(); };
        if (std::shared_ptr<data::ApiClient> client = ref.watch(data::apiClientProvider))
            return std::make_shared<LiveAuthApi>(std::move(client), ref.watch(pushTokenGetterProvider),
                                                 *ref.watch(timersProvider), language);
        return std::make_shared<DemoAuthApi>(language);
    });

}  // namespace orvel::account
