#pragma once

#include <QString>
#include <optional>
#include <variant>

#include "account/session/Session.h"

namespace orvel::account {

// The stored session is being checked; the initial state.
struct AuthStarting {
    friend bool operator==(const AuthStarting&, const AuthStarting&) = default;
};

// Signed out: the phone sign-in flow. A waitlist means the waitlist view, a challenge means code
// entry, neither means phone entry.
struct AuthPhoneStep {
    int codeLength = 4;
    QString channel = QStringLiteral("call");  // "call" or "sms"
    std::optional<WaitlistTicket> waitlist;
    std::optional<QString> phone;  // the normalised "+7" number
    std::optional<QString> challengeId;
    bool busy = false;
    std::optional<QString> error;  // a text ready to show

    // Codelength 4, channel "call", not busy, nothing else: where the flow starts over.
    static AuthPhoneStep empty() { return {}; }

    bool isWaitlist() const { return waitlist.has_value(); }
    bool isCodeEntry() const { return !waitlist && challengeId.has_value(); }
    bool isPhoneEntry() const { return !waitlist && !challengeId; }
    friend bool operator==(const AuthPhoneStep&, const AuthPhoneStep&) = default;
};

// A session exists; isNew sends the user to the profile-name screen.
struct AuthSignedIn {
    bool isNew = false;
    friend bool operator==(const AuthSignedIn&, const AuthSignedIn&) = default;
};

// The stored session is behind a password store that stayed locked (its unlock was cancelled or
// refused): neither signed in nor out. Busy while the restore runs again.
struct AuthStoreLocked {
    bool busy = false;
    friend bool operator==(const AuthStoreLocked&, const AuthStoreLocked&) = default;
};

using AuthState = std::variant<AuthStarting, AuthPhoneStep, AuthSignedIn, AuthStoreLocked>;

inline const AuthPhoneStep* phoneStepOf(const AuthState& state) { return std::get_if<AuthPhoneStep>(&state); }
inline const AuthSignedIn* signedInOf(const AuthState& state) { return std::get_if<AuthSignedIn>(&state); }
inline bool isStarting(const AuthState& state) { return std::holds_alternative<AuthStarting>(state); }
inline const AuthStoreLocked* storeLockedOf(const AuthState& state) { return std::get_if<AuthStoreLocked>(&state); }

}  // namespace orvel::account
