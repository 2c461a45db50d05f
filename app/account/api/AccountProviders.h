#pragma once

#include <QList>
#include <memory>

#include "account/api/AccountApi.h"
#include "core/providers/Providers.h"

namespace orvel::account {

// The live account service over the main API client, or (no server) a seeded demo one; rebuilt with
// the main client.
extern const Provider<std::shared_ptr<AccountApi>> accountApiProvider;
// The account's devices and the invites summary; dropped when no screen watches them, so every visit
// asks again (invalidate to refresh).
extern const FutureProvider<QList<LinkedDevice>> linkedDevicesProvider;
extern const FutureProvider<InviteSummary> inviteSummaryProvider;

}  // namespace orvel::account
