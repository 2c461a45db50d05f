#pragma once

#include <QString>
#include <optional>

#include "account/api/AccountApi.h"
#include "core/providers/Providers.h"

namespace orvel::account {

// What the screens show of the user.
struct SelfSummary {
    QString handle;  // "@" + username, or empty
    QString id;
    QString name;
    QString phone;
    friend bool operator==(const SelfSummary&, const SelfSummary&) = default;
};

// The fixed sample profile shown without an identity (demo mode, or signed out).
SelfSummary sampleSelfSummary();

// The signed-in user's profile from the account service; none without an identity or when the
// request fails with ApiException (other failures are the provider's error).
extern const FutureProvider<std::optional<AccountProfile>> myProfileProvider;
// The sample profile without an identity; otherwise the identity's user id with the profile's name
// ("Вы" / "You" while it is empty or not loaded), handle and phone.
extern const Provider<SelfSummary> selfSummaryProvider;

}  // namespace orvel::account
