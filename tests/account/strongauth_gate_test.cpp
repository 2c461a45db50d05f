/*
 * Runs the gate from strongAuthGate against a scripted authenticator and checks both its answer
 * and whether the user was asked. The table test sets one fake per case, awaits the gate and
 * compares the recorded prompts, so a refusal before the prompt is told apart from a refusal at
 * it. Authenticator errors become a plain false, while other exceptions pass through to the
 * awaiting caller. The last test takes the gate from the providers, finds none, and shows that no
 * signer is built on top of it.
 */
#include <gtest/gtest.h>

#include "account/strongauth/StrongAuthGate.h"
#include "data/keys/StrongAuthSigner.h"
#include "support/AwaitTask.h"

namespace orvel::account {
namespace {

using test::awaitTask;

// A platform authenticator whose answers and failures the test sets.
class FakeAuthenticator : public Authenticator {
public:
    // Selects the step that throws. The two platform kinds and the missing plug-in use
    // AuthenticatorError, which the gate turns into false; promptOther throws a different type to
    // prove that the gate does not swallow everything.
    enum class Fails { nothing, checks, prompt, promptMissing, promptOther };

    bool canCheck = true;
    bool supported = true;
    QList<BiometricKind> enrolled{BiometricKind::fingerprint};
    bool passes = true;
    Fails fails = Fails::nothing;
    QStringList prompts;

    QCoro::Task<bool> canCheckBiometrics() override {
        if (fails == Fails::checks) throw AuthenticatorError(AuthenticatorError::Kind::platform, "no sensor service");
        co_return canCheck;
    }
    QCoro::Task<bool> isDeviceSupported() override { co_return supported; }
    QCoro::Task<QList<BiometricKind>> enrolledBiometrics() override { co_return QList<BiometricKind>(enrolled); }
    QCoro::Task<bool> authenticate(QString reason, AuthenticateOptions) override {
        // Recorded before the throws below, so a prompt that fails still counts as shown.
        prompts << reason;
        if (fails == Fails::prompt) throw AuthenticatorError(AuthenticatorError::Kind::platform, "cancelled by system");
        if (fails == Fails::promptMissing)
            throw AuthenticatorError(AuthenticatorError::Kind::missingImplementation, "no plug-in");
        if (fails == Fails::promptOther) throw std::logic_error("bug");
        co_return passes;
    }
};

TEST(StrongAuthGate, AnswersTrueOnlyWhenThePromptPasses) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the setup lambdas capture nothing.
        void (*setUp)(FakeAuthenticator&);
        bool answer;
        bool prompted;
    };
    const Case cases[] = {
        {"available and passed", [](FakeAuthenticator&) {}, true, true},
        {"user declined", [](FakeAuthenticator& a) { a.passes = false; }, false, true},
        {"supported but nothing enrolled", [](FakeAuthenticator& a) { a.enrolled.clear(); }, false, false},
        {"biometrics cannot be checked", [](FakeAuthenticator& a) { a.canCheck = false; }, false, false},
        {"device not supported", [](FakeAuthenticator& a) { a.supported = false; }, false, false},
        {"platform error while checking", [](FakeAuthenticator& a) { a.fails = FakeAuthenticator::Fails::checks; },
         false, false},
        {"prompt fails on the platform", [](FakeAuthenticator& a) { a.fails = FakeAuthenticator::Fails::prompt; },
         false, true},
        {"prompt not implemented", [](FakeAuthenticator& a) { a.fails = FakeAuthenticator::Fails::promptMissing; },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case keeps prompts and switches from leaking into the next one.
        auto authenticator = std::make_shared<FakeAuthenticator>();
        c.setUp(*authenticator);
        const data::DeviceAuthenticator gate = strongAuthGate(authenticator);
        ASSERT_TRUE(gate);
        EXPECT_EQ(awaitTask(gate(QStringLiteral("Подтвердите оплату"))), c.answer);
        // Compares the whole list, so it also catches a second prompt or a changed reason text.
        EXPECT_EQ(authenticator->prompts,
                  c.prompted ? QStringList{QStringLiteral("Подтвердите оплату")} : QStringList{});
    }
}

TEST(StrongAuthGate, OtherFailuresReachTheCaller) {
    auto authenticator = std::make_shared<FakeAuthenticator>();
    authenticator->fails = FakeAuthenticator::Fails::promptOther;
    // The temporary gate lives until the end of the full expression, so it outlasts the wait for
    // its task.
    EXPECT_THROW(awaitTask(strongAuthGate(authenticator)(QStringLiteral("x"))), std::logic_error);
}

TEST(StrongAuthGate, ThisEditionHasNoGateSoNothingIsSigned) {
    ProviderContainer container;
    EXPECT_FALSE(container.read(authenticatorProvider));
    const data::DeviceAuthenticator gate = container.read(strongAuthGateProvider);
    EXPECT_FALSE(gate);
    int keyReads = 0;
    const data::StrongAuthSigner signer =
        data::strongAuthSigner(gate, [&]() -> QCoro::Task<std::optional<data::ConfirmKey>> {
            // Counts attempts to fetch the key; it must stay at zero, since without a gate the key
            // may not even be read.
            ++keyReads;
            co_return std::nullopt;
        });
    EXPECT_FALSE(signer) << "no gate, no confirmation signer";
    EXPECT_EQ(keyReads, 0);
}

}  // namespace
}  // namespace orvel::account
