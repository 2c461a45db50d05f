/*
 * Decides from the session state and a path where the user must go, without keeping any state.
 * Every rule answers none once the path is its own target, so running the redirect again on its
 * result comes to rest.
 */
#include "shell/routing/Redirect.h"

namespace orvel::shell {

namespace {
std::optional<QString> to(const QString& path, const char* target) {
    if (path == QLatin1String(target)) return std::nullopt;
    return QString::fromLatin1(target);
}
}  // namespace

std::optional<QString> redirectBySession(const AuthState& state, const QString& path, bool onboarded) {
    switch (state.kind) {
        case AuthState::Kind::Starting:
            return to(path, "/");
        case AuthState::Kind::PhoneStep:
            // Linking a computer stays open before sign-in, whether or not the user is onboarded.
            if (path == QLatin1String("/link-pc")) return std::nullopt;
            return onboarded ? to(path, "/login") : to(path, "/hello");
        case AuthState::Kind::StoreLocked:
            // The sign-in screen says so and tries the unlock again.
            return to(path, "/login");
        case AuthState::Kind::SignedIn:
            // A new user is held on "/welcome". Once isNew is false, the same path falls under the
            // next rule and leads to "/chats".
            if (state.isNew) return to(path, "/welcome");
            if (path == QLatin1String("/login") || path == QLatin1String("/") || path == QLatin1String("/welcome") ||
                path == QLatin1String("/link-pc"))
                return QStringLiteral("/chats");
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> redirectMemoryRoute(const QString& path, bool memoryScreenEnabled) {
    if (path == QLatin1String("/memory") && !memoryScreenEnabled) return QStringLiteral("/settings");
    return std::nullopt;
}

}  // namespace orvel::shell
