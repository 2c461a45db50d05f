#pragma once

#include <QString>
#include <optional>
#include <variant>

#include "core/settings/SettingsTypes.h"

namespace orvel::account {

// The signed-in user and this device, both ids non-empty (kept in the setting `identity`).
using SessionIdentity = Identity;

// The tokens the identity service issues.
struct Session {
    QString accessToken;   // never empty
    QString refreshToken;  // never empty
    std::optional<QString> userId;
    std::optional<QString> deviceId;
    bool isNew = false;  // a new account that still needs a profile name

    // Both ids, when the server sent both.
    std::optional<SessionIdentity> identity() const {
        if (!userId || !deviceId) return std::nullopt;
        return SessionIdentity{*userId, *deviceId};
    }
    friend bool operator==(const Session&, const Session&) = default;
};

// A held place in the waitlist.
struct WaitlistTicket {
    QString waitlistToken;
    int position = 0;
    int etaHours = 0;
    bool ready = false;
    friend bool operator==(const WaitlistTicket&, const WaitlistTicket&) = default;
};

// What verifying a code yields.
using SignInOutcome = std::variant<Session, WaitlistTicket>;

}  // namespace orvel::account
