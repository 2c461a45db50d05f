/*
 * Puts a yes-or-no gate in front of the platform's authentication prompt. The gate first asks
 * whether strong authentication is available and only then prompts; an AuthenticatorError in
 * either step is logged and counts as no. The two providers supply the authenticator and the gate
 * built over it.
 */
#include "account/strongauth/StrongAuthGate.h"

#include "account/AccountLog.h"

namespace orvel::account {

// The checks run in order and stop at the first no. The authenticator is held by reference across
// each await, so the caller must keep it alive until the task ends.
QCoro::Task<bool> isStrongAuthAvailable(Authenticator& authenticator) {
    try {
        if (!co_await authenticator.canCheckBiometrics()) co_return false;
        if (!co_await authenticator.isDeviceSupported()) co_return false;
        const QList<BiometricKind> enrolled = co_await authenticator.enrolledBiometrics();
        co_return !enrolled.isEmpty();
    } catch (const AuthenticatorError& e) {
        qCInfo(lcAccount) << "strong authentication is not available:" << e.what();
        co_return false;
    }
}

QCoro::Task<bool> authenticateWithReason(Authenticator& authenticator, QString reason) {
    // The defaults apply: the device credential may stand in for a biometric, though availability
    // still requires an enrolled one.
    const AuthenticateOptions options;
    try {
        co_return co_await authenticator.authenticate(reason, options);
    } catch (const AuthenticatorError& e) {
        qCInfo(lcAccount) << "the strong-authentication prompt failed:" << e.what();
        co_return false;
    }
}

data::DeviceAuthenticator strongAuthGate(std::shared_ptr<Authenticator> authenticator) {
    // An empty function lets callers tell "no authenticator" from a gate that answers false.
    if (!authenticator) return {};
    return [authenticator](QString reason) -> QCoro::Task<bool> {
        // The gate may be dropped while it runs; the authenticator lives on with this frame.
        const std::shared_ptr<Authenticator> platform = authenticator;
        if (!co_await isStrongAuthAvailable(*platform)) co_return false;
        co_return co_await authenticateWithReason(*platform, reason);
    };
}

const Provider<std::shared_ptr<Authenticator>> authenticatorProvider(QStringLiteral("authenticatorProvider"), [](Ref&) {
    return std::shared_ptr<Authenticator>();
});

const Provider<data::DeviceAuthenticator> strongAuthGateProvider(QStringLiteral("strongAuthGateProvider"),
                                                                 [](Ref& ref) {
                                                                     // Watched rather than read, so that the gate is
                                                                     // rebuilt when the authenticator provider changes.
                                                                     return strongAuthGate(
                                                                         ref.watch(authenticatorProvider));
                                                                 });

}  // namespace orvel::account
