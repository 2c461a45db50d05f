#pragma once

#include <QString>
#include <optional>

#include "core/navigation/AuthState.h"

namespace orvel::shell {

// The global redirect: where `path` (a location without query and fragment) leads in this session
// state; none means stay.
std::optional<QString> redirectBySession(const AuthState& state, const QString& path, bool onboarded);

// The route-level redirect of "/memory": to "/settings" unless the memory screen is enabled.
std::optional<QString> redirectMemoryRoute(const QString& path, bool memoryScreenEnabled);

}  // namespace orvel::shell
