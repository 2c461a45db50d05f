/*
 * Chooses the account service and offers its device and invite lists as providers. The service
 * depends on the main API client, and both lists watch the service, so a change of client rebuilds
 * the service and then asks for the lists again.
 */
#include "account/api/AccountProviders.h"

#include "account/AccountText.h"
#include "account/api/DemoAccountApi.h"
#include "account/api/LiveAccountApi.h"
#include "core/providers/AppProviders.h"
#include "data/net/NetProviders.h"

namespace orvel::account {

const Provider<std::shared_ptr<AccountApi>> accountApiProvider(
    QStringLiteral("accountApiProvider"), [](Ref& ref) -> std::shared_ptr<AccountApi> {
        // A function rather than a fixed code, so the service picks up a language change without
        // being rebuilt.
        const data::LanguageSource language = [] { return accountLanguage(); };
        if (std::shared_ptr<data::ApiClient> client = ref.watch(data::apiClientProvider))
            return std::make_shared<LiveAccountApi>(std::move(client), language);
        // The clock is read, not watched, so replacing it does not rebuild the service. A rebuild
        // makes a freshly seeded demo account, and edits to the earlier one are lost.
        const std::function<QDateTime()> now = ref.read(clockProvider);
        auto demo = std::make_shared<DemoAccountApi>(now, language);
        seedDemoAccount(*demo, now());
        return demo;
    });

const FutureProvider<QList<LinkedDevice>> linkedDevicesProvider =
    FutureProvider<QList<LinkedDevice>>(QStringLiteral("linkedDevicesProvider"),
                                        [](Ref& ref) -> QCoro::Task<QList<LinkedDevice>> {
                                            // The local pointer keeps the service alive until the
                                            // request ends, even if the provider is rebuilt
                                            // meanwhile.
                                            const std::shared_ptr<AccountApi> api = ref.watch(accountApiProvider);
                                            co_return co_await api->listDevices();
                                        })
        .autoDispose();

const FutureProvider<InviteSummary> inviteSummaryProvider =
    FutureProvider<InviteSummary>(QStringLiteral("inviteSummaryProvider"), [](Ref& ref) -> QCoro::Task<InviteSummary> {
        const std::shared_ptr<AccountApi> api = ref.watch(accountApiProvider);
        co_return co_await api->listInvites();
    }).autoDispose();

}  // namespace orvel::account
