/*
 * Tests the check that gives an incoming message its fraud verdict from fixed rules, which an
 * on-device model may then raise. Verdicts are read from a provider keyed by message and sender,
 * in a container whose configuration is replaced by a fake runtime and a fake clock. The fake
 * runtime records each request, so the tests can tell both what the model was asked and whether it
 * was asked at all. Time moves only when a test advances it, so the model's time limit is checked
 * to the millisecond.
 */
#include <gtest/gtest.h>

#include <QHash>
#include <QJsonValue>
#include <nlohmann/json.hpp>

#include "chats/scam/ScamCheck.h"
#include "chats/scam/ScamProviders.h"
#include "core/providers/ProviderContainer.h"
#include "core/settings/SettingsStore.h"
#include "support/AwaitTask.h"
#include "support/FakeLlmRuntime.h"
#include "support/FakeTime.h"

using namespace orvel;
using namespace orvel::chats;
using orvel::test::FakeLlmRuntime;
using orvel::test::FakeTime;
using orvel::test::Watched;

namespace {

// A promised payout (3) that is urgent (1): suspicious from a stranger. A greeting fires nothing.
const char* kSuspicious = "Вам положена выплата, срочно";
const char* kClean = "Привет, как дела?";

// The second field says whether generation was cut off by the token limit; false marks a complete
// answer.
const ondevice::GenerationResult kFraudAnswer{QStringLiteral(R"({"verdict": "fraud"})"), false};

// The verdict of a new message from `sender`, as a chat row gets it: from the verdict provider.
QCoro::Task<FraudVerdict> verdictOf(ProviderContainer& container, const QString& text, SenderContext sender = {}) {
    // Every call gets a new message id and so a new provider key. A text repeated within a test is
    // therefore checked afresh instead of being answered from a verdict the container still holds.
    static int messages = 0;
    const ScamCheckKey key{.firstMessage = sender.firstMessage,
                           .group = sender.group,
                           .messageId = QStringLiteral("m%1").arg(++messages),
                           .inContacts = sender.inContacts,
                           .text = text,
                           .verifiedBusiness = sender.verifiedBusiness};
    return container.readFuture(scamVerdictProvider(key));
}

// Owns one runtime, one clock and one container per test. Tests change the runtime's answer,
// failure or hold before asking, and the check sees it because the configuration shares the same
// runtime object.
class ScamCheckTest : public ::testing::Test {
protected:
    FakeTime time;
    std::shared_ptr<FakeLlmRuntime> runtime = std::make_shared<FakeLlmRuntime>(kFraudAnswer);
    // This calls config() during construction, which reads the runtime and takes the clock's
    // address. Both must stay declared above the container; they also outlive it, since members
    // are destroyed in reverse order.
    ProviderContainer container{std::vector<ProviderOverride>{scamCheckConfigProvider.overrideWithValue(config())}};

    // Sets only the runtime and the clock. The time and answer limits keep their defaults, which
    // the tests below meet as 3000 ms and 80 tokens.
    ScamCheckConfig config() {
        ScamCheckConfig c;
        c.runtime = runtime;
        c.timers = &time;
        return c;
    }
    // Returns the running check without waiting, for tests that must act while the model is still
    // busy; run() below waits for the verdict.
    QCoro::Task<FraudVerdict> ask(const QString& text, SenderContext sender = {}) {
        return verdictOf(container, text, sender);
    }
    FraudVerdict run(const char* text, SenderContext sender = {}) {
        return orvel::test::awaitTask(ask(QString::fromUtf8(text), sender));
    }
    // Once the rules are through: the model has its question.
    bool modelAsked() {
        // Tests wait here before moving the clock. Advancing it before the question is out could
        // shift the point from which the limit is counted.
        return orvel::test::spinUntil([&] { return !runtime->requests.empty(); });
    }
};

}  // namespace

// The result is the higher of the two levels, and the model flag is set only when the model's
// level is the one that won. "suspicious" therefore sets the flag on the greeting, which the rules
// call normal, but not on the payout text, which they already call suspicious.
TEST_F(ScamCheckTest, ModelRaisesButNeverLowers) {
    struct Case {
        const char* text;
        const char* answer;
        bool limitReached;
        FraudLevel level;
        bool model;
    };
    // An answer counts only if it is a whole JSON object with a known lower-case verdict. Padding
    // and an extra key are accepted, while a missing brace, an array or "FRAUD" leave the rule
    // level. The fourth row holds valid JSON but was cut by the token limit, so it is ignored too.
    const Case cases[] = {
        {kSuspicious, R"({"verdict": "fraud"})", false, FraudLevel::fraud, true},
        {kSuspicious, R"(  {"verdict":"normal","scheme":null}  )", false, FraudLevel::suspicious, false},
        {kSuspicious, R"({"verdict": "suspicious"})", false, FraudLevel::suspicious, false},
        {kSuspicious, R"({"verdict": "fraud"})", true, FraudLevel::suspicious, false},
        {kSuspicious, R"({"verdict": "FRAUD"})", false, FraudLevel::suspicious, false},
        {kSuspicious, R"({"verdict": "fraud")", false, FraudLevel::suspicious, false},
        {kSuspicious, R"(["fraud"])", false, FraudLevel::suspicious, false},
        {kClean, R"({"verdict": "suspicious"})", false, FraudLevel::suspicious, true},
    };
    for (const auto& c : cases) {
        runtime->answer = {QString::fromUtf8(c.answer), c.limitReached};
        // The rules are run directly as the baseline: the model may change the level, but the
        // reasons and the score must stay those of the rules.
        const FraudVerdict rules = checkMessageRules({}, QString::fromUtf8(c.text), {});
        const FraudVerdict v = run(c.text);
        EXPECT_EQ(v.level, c.level) << c.answer;
        EXPECT_EQ(v.model, c.model) << c.answer;
        EXPECT_EQ(v.reasons, rules.reasons);
        EXPECT_EQ(v.score, rules.score);
    }
}

// The greeting fires no rule, so without a text from the model's side its warning would have
// nothing to say. The payout text already has explanations, and a raised level must leave them
// untouched.
TEST_F(ScamCheckTest, ModelVerdictWithoutReasonsGetsItsOwnExplanation) {
    runtime->answer = {R"({"verdict": "suspicious"})", false};
    const FraudVerdict v = run(kClean);
    EXPECT_EQ(v.explanations, QStringList{"помощник на компьютере считает сообщение подозрительным"});
    runtime->answer = {R"({"verdict": "fraud"})", false};
    const FraudVerdict withRules = run(kSuspicious);
    EXPECT_EQ(withRules.explanations, checkMessageRules({}, kSuspicious, {}).explanations);
}

// The model is skipped when it could not matter: the rules already say fraud, the sender is a
// verified business, or a contact wrote something that fired no rule. A contact's message does go
// to the model once a rule has fired.
TEST_F(ScamCheckTest, ModelIsAskedOnlyWhenItCanChangeSomething) {
    struct Case {
        const char* text;
        SenderContext sender;
        bool loaded;
        bool asked;
    };
    const Case cases[] = {
        {kSuspicious, {}, true, true},
        {kClean, {}, true, true},
        {kClean, {.inContacts = true}, true, false},  // a contact and nothing fired
        {kSuspicious, {.inContacts = true}, true, true},
        {kSuspicious, {.verifiedBusiness = true}, true, false},
        {"Назовите код из СМС", {}, true, false},  // already fraud
        {kSuspicious, {}, false, false},           // no model loaded
    };
    for (const auto& c : cases) {
        // The runtime is shared by all rows, so requests left from the previous row would make
        // this one look asked.
        runtime->requests.clear();
        runtime->loaded = c.loaded;
        // The verdict is not needed, but waiting for it is: only after the check has finished does
        // an empty request list prove that the model was passed over.
        run(c.text, c.sender);
        EXPECT_EQ(!runtime->requests.empty(), c.asked) << c.text;
    }
}

TEST_F(ScamCheckTest, RequestCarriesPromptSenderJsonGrammarAndLimit) {
    // 28 characters of message plus 2000 of filler make 2028, well over the 1500 that may reach
    // the model. The cut keeps the beginning, so the message itself survives with 1472 characters
    // of filler.
    const QString longText = QString(kSuspicious) + QString(2000, QLatin1Char('x'));
    orvel::test::awaitTask(ask(longText, {.firstMessage = true}));
    // Stops the test here if no request was recorded, because front() on an empty list is
    // undefined.
    ASSERT_EQ(runtime->requests.size(), 1u);
    const ondevice::GenerationRequest& r = runtime->requests.front();
    EXPECT_TRUE(r.systemPrompt.startsWith("Ты — Orvel. Проверь входящее сообщение"));
    EXPECT_EQ(r.maxTokens, 80);
    ASSERT_TRUE(r.grammar.has_value());
    EXPECT_TRUE(r.grammar->startsWith("root   ::= object\n"));
    EXPECT_TRUE(r.grammar->endsWith("ws ::= | \" \" | \"\\n\" [ \\t]{0,20}\n"));
    // The ordered JSON type keeps keys as they were sent. The default type sorts them by name, and
    // the exact comparison of the sender object below would then fail.
    const auto user = nlohmann::ordered_json::parse(r.userText.toStdString());
    EXPECT_EQ(
        user["sender"].dump(),
        R"({"channel":"chat","in_contacts":false,"verified_business":false,"name_matches_contact":false,"first_message":true})");
    EXPECT_EQ(QString::fromStdString(user["text"].get<std::string>()), longText.left(1500));
    // The sender has to come before the message text in what the model reads.
    EXPECT_EQ(user.begin().key(), "sender");
}

TEST_F(ScamCheckTest, SlowModelTimesOutToTheRuleVerdict) {
    // Holds the answer back until release(), so only the clock can end the check.
    runtime->hold = true;
    Watched<FraudVerdict> check(ask(kSuspicious));
    ASSERT_TRUE(modelAsked());
    // One millisecond short of the 3000 ms limit the check must still be waiting; the next single
    // step has to end it.
    time.advance(2999);
    EXPECT_FALSE(check.done());
    time.advance(1);
    orvel::test::drainEvents();
    ASSERT_TRUE(check.done()) << "the time-out settles the check";
    // The model's "fraud" comes after the time-out: the verdict stays the rules' one.
    runtime->release();
    orvel::test::drainEvents();
    // Compares the whole verdict, so a late answer may not leak into any of its fields, not just
    // the level.
    EXPECT_EQ(check.get(), checkMessageRules({}, kSuspicious, {}));
    EXPECT_FALSE(check.get().model);
}

// The answer comes after 1000 of the 3000 ms, so it counts and raises the level. The timer must go
// with it, or it would fire later for a check that has already ended.
TEST_F(ScamCheckTest, AnswerBeforeTheLimitCancelsTheTimer) {
    runtime->hold = true;
    Watched<FraudVerdict> check(ask(kSuspicious));
    ASSERT_TRUE(modelAsked());
    time.advance(1000);
    runtime->release();
    ASSERT_TRUE(orvel::test::spinUntil([&] { return check.done(); }));
    EXPECT_EQ(check.get().level, FraudLevel::fraud);
    EXPECT_EQ(time.pendingTimers(), 0);
}

TEST_F(ScamCheckTest, RuntimeErrorGivesTheRuleVerdict) {
    // Makes generation fail although the model counts as loaded, so the error comes from the
    // request itself and has to be turned into the rules' verdict.
    runtime->failure = ondevice::OnDeviceError("not_loaded");
    EXPECT_EQ(run(kSuspicious), checkMessageRules({}, kSuspicious, {}));
    // The unsupported runtime fails every generation the same way.
    ondevice::UnsupportedRuntime unsupported;
    EXPECT_FALSE(unsupported.isLoaded());
    // Hides the fixture's container on purpose: this one has no overrides, so it yields the
    // runtime installed by default.
    ProviderContainer container;
    const std::shared_ptr<ondevice::LlmRuntime> installed = container.read(ondevice::llmRuntimeProvider);
    EXPECT_FALSE(installed->isLoaded());
    EXPECT_EQ(container.read(ondevice::llmRuntimeProvider), installed) << "one runtime for the container's life";
    // Asks the model directly, because the full check does not question a runtime that is not
    // loaded and the failure would never be reached. An empty result means the model gave no
    // verdict.
    const auto verdict = orvel::test::awaitTask(askModelVerdict(installed, kSuspicious, {}, time));
    EXPECT_FALSE(verdict.has_value());
    // A container can be given another runtime.
    ProviderContainer replaced(
        {ondevice::llmRuntimeProvider.overrideWithValue(std::shared_ptr<ondevice::LlmRuntime>(runtime))});
    EXPECT_EQ(replaced.read(ondevice::llmRuntimeProvider).get(), static_cast<ondevice::LlmRuntime*>(runtime.get()));
}

// The colon and the message appear only when a message was given; the code alone stands in the
// brackets without them.
TEST(OnDeviceErrorText, NamesCodeAndMessage) {
    EXPECT_EQ(ondevice::OnDeviceError("not_loaded").toString(), "OnDeviceError(not_loaded)");
    EXPECT_EQ(ondevice::OnDeviceError("unsupported", "нет").toString(), "OnDeviceError(unsupported: нет)");
}

TEST(ScamCheckConfigTest, RuntimeOnlyWhileOnDeviceAiIsOn) {
    auto runtime = std::make_shared<FakeLlmRuntime>(kFraudAnswer);
    // A setting that was never stored counts as on; only a stored false takes the runtime out of
    // the configuration.
    const std::pair<QHash<QString, QJsonValue>, bool> cases[] = {
        {{}, true},
        {{{"ondevice_ai", true}}, true},
        {{{"ondevice_ai", false}}, false},
    };
    for (const auto& [stored, on] : cases) {
        const SettingsStore settings(nullptr, stored);
        const ScamCheckConfig c = scamCheckConfig(settings, runtime);
        EXPECT_EQ(c.runtime != nullptr, on);
        EXPECT_EQ(c.modelTimeLimitMs, 3000);
        EXPECT_EQ(c.modelAnswerLimit, 80);
        // Off means the rule verdict alone, even with a model that would call it fraud.
        if (!on) {
            // The configuration under test goes into a real container, so this shows that a null
            // runtime ends in a plain rule verdict and not in an error. The shared runtime has not
            // been asked by the earlier rows, so its request list must still be empty.
            ProviderContainer container({scamCheckConfigProvider.overrideWithValue(c)});
            const auto v = orvel::test::awaitTask(verdictOf(container, kSuspicious));
            EXPECT_FALSE(v.model);
            EXPECT_TRUE(runtime->requests.empty());
        }
    }
}
