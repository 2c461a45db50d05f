/*
 * Derives the user summary from the current identity and the profile fetched for it. The summary
 * watches both, and the profile provider watches the identity and the account service, so a change
 * of identity reaches the two of them. Without an identity no request is made and the fixed sample
 * is used.
 */
#include "account/session/ProfileProviders.h"

#include "account/api/AccountProviders.h"
#include "account/api/DemoAccountApi.h"
#include "account/session/SessionTexts.h"
#include "core/text/AppStrings.h"
#include "data/net/ApiException.h"
#include "data/session/SessionProviders.h"

namespace orvel::account {

SelfSummary sampleSelfSummary() {
    return SelfSummary{QStringLiteral("@") + QLatin1String(DemoAccountApi::sampleUsername), QStringLiteral("me"),
                       QString::fromUtf16(DemoAccountApi::sampleName), QLatin1String(DemoAccountApi::samplePhone)};
}

const FutureProvider<std::optional<AccountProfile>> myProfileProvider(
    QStringLiteral("myProfileProvider"), [](Ref& ref) -> QCoro::Task<std::optional<AccountProfile>> {
        if (!ref.watch(data::identityProvider)) co_return std::nullopt;
        const std::shared_ptr<AccountApi> api = ref.watch(accountApiProvider);
        try {
            co_return co_await api->me();
        } catch (const data::ApiException&) {
            co_return std::nullopt;
        }
    });

const Provider<SelfSummary> selfSummaryProvider(QStringLiteral("selfSummaryProvider"), [](Ref& ref) {
    const std::optional<Identity> identity = ref.watch(data::identityProvider);
    if (!identity) return sampleSelfSummary();
    const AsyncValue<std::optional<AccountProfile>> loaded = ref.watch(myProfileProvider);
    const std::optional<AccountProfile>* profile = loaded.valueOrNull();
    // Two layers can be empty: the pointer is null while no value is available, and a loaded
    // optional holds nothing after an ApiException. Both leave p null, and the summary then keeps
    // the user id with the generic name and an empty handle and phone.
    const AccountProfile* p = profile && *profile ? &**profile : nullptr;
    SelfSummary summary;
    summary.id = identity->userId;
    summary.name = p && !p->name.isEmpty() ? p->name : uiText(session_text::you);
    summary.handle = p && p->username && !p->username->isEmpty() ? QStringLiteral("@") + *p->username : QString();
    summary.phone = p ? p->phone : QString();
    return summary;
});

}  // namespace orvel::account
