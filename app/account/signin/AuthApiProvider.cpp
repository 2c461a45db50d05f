#include "account/signin/AuthApiProvider.h"

#include "account/AccountText.h"
#include "account/signin/DemoAuthApi.h"
#include "account/signin/LiveAuthApi.h"
#include "data/net/NetProviders.h"

namespace orvel::account {

const Provider<TimerFactory*> accountTimersProvider(QStringLiteral("accountTimersProvider"),
                                                    [](Ref&) { return &systemTimers(); });

const Provider<PushTokenGetter> pushTokenGetterProvider(QStringLiteral("pushTokenGetterProvider"), [](Ref&) {
    return PushTokenGetter([]() -> QCoro::Task<std::optional<PushTokenMap>> { co_return std::nullopt; });
});

const Provider<std::shared_ptr<AuthApi>> authApiProvider(
    QStringLiteral("authApiProvider"), [](Ref& ref) -> std::shared_ptr<AuthApi> {
        const LanguageSource language = [] { return accountLanguage(); };
        if (std::shared_ptr<ApiClient> client = ref.watch(apiClientProvider))
            return std::make_shared<LiveAuthApi>(std::move(client), ref.watch(pushTokenGetterProvider),
                                                 *ref.watch(accountTimersProvider), language);
        return std::make_shared<DemoAuthApi>(language);
    });

}  // namespace orvel::account
