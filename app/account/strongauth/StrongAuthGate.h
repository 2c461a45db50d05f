#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <stdexcept>

#include "core/providers/Providers.h"
#include "data/keys/StrongAuthSigner.h"

namespace orvel::account {

// A failure of the platform's authentication service: a platform exception, or no implementation.
class AuthenticatorError : public std::runtime_error {
public:
    enum class Kind { platform, missingImplementation };
    AuthenticatorError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

enum class BiometricKind { face, fingerprint, iris, strong, weak };

struct AuthenticateOptions {
    bool biometricOnly = false;  // the device credential may stand in
    bool stickyAuth = true;      // the prompt survives the app going to the background
};

// The platform's strong authentication (biometrics or the device credential). Each call may fail
// with AuthenticatorError.
class Authenticator {
public:
    virtual ~Authenticator() = default;
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    virtual QCoro::Task<QList<BiometricKind>> enrolledBiometrics() = 0;
    virtual QCoro::Task<bool> authenticate(QString reason, AuthenticateOptions options) = 0;
};

// Biometrics can be checked, the device is supported and a biometric is enrolled; a platform error
// counts as not available.
QCoro::Task<bool> isStrongAuthAvailable(Authenticator& authenticator);
// The platform prompt's answer; a platform error answers false; other failures propagate.
QCoro::Task<bool> authenticateWithReason(Authenticator& authenticator, QString reason);

// The gate over an authenticator: false without a prompt when strong authentication is not available,
// else the prompt's answer. An empty function when there is no authenticator.
data::DeviceAuthenticator strongAuthGate(std::shared_ptr<Authenticator> authenticator);

// The platform authenticator: none in this edition.
extern const Provider<std::shared_ptr<Authenticator>> authenticatorProvider;
// The gate, or an empty function while there is no authenticator (so no confirmation is signed).
extern const Provider<data::DeviceAuthenticator> strongAuthGateProvider;

}  // namespace orvel::account
