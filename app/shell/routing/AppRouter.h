#pragma once

#include <functional>
#include <memory>

#include "shell/routing/Router.h"
#include "shell/routing/SessionRefreshSignal.h"

namespace orvel::shell {

// The redirect of the application: the session redirect first, then the route redirect of "/memory".
// `onboarded` is read at each run (the setting "onboarded", absent is false).
Router::Redirect appRedirect(const SessionRefreshSignal& session, std::function<bool()> onboarded,
                             const FlagNotifier& memoryEnabled = memoryScreenEnabled());

// The application's router over the route table, refreshed on every change of `session`.
std::unique_ptr<Router> makeAppRouter(SessionRefreshSignal& session, std::function<bool()> onboarded,
                                      const QString& initialLocation = QStringLiteral("/"));

}  // namespace orvel::shell
