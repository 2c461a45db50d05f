#pragma once

#include <QMetaType>

namespace orvel {

// The session state that drives navigation: restoring, signed out, signed in (new account or not), or
// held by a password store that stayed locked.
struct AuthState {
    enum class Kind { Starting, PhoneStep, SignedIn, StoreLocked };

    Kind kind = Kind::Starting;
    bool isNew = false;  // only meaningful when signed in

    static AuthState starting() { return {Kind::Starting, false}; }
    static AuthState phoneStep() { return {Kind::PhoneStep, false}; }
    static AuthState signedIn(bool isNew = false) { return {Kind::SignedIn, isNew}; }
    static AuthState storeLocked() { return {Kind::StoreLocked, false}; }

    bool isSignedIn() const { return kind == Kind::SignedIn; }
    friend bool operator==(const AuthState&, const AuthState&) = default;
};

}  // namespace orvel

Q_DECLARE_METATYPE(orvel::AuthState)
