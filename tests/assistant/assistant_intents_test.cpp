/*
 * Tests the way from a model's raw answer to a checked intent, from the inside out. First come the
 * plain functions that parse the JSON, bring it to a fixed shape and tell local intents from
 * others. Next, parseIntentOnDevice runs them on the answer of a fake runtime under a fake clock
 * and reports each failure tried here as an OnDeviceError with a reason in its message. Last, the
 * parser from intentParserProvider turns such failures into an empty result and follows the
 * on-device switch.
 */
#include <gtest/gtest.h>

#include "AssistantTesting.h"
#include "account/settings/AssistantSwitches.h"
#include "assistant/intents/IntentParser.h"
#include "core/providers/AppProviders.h"
#include "ondevice/intent/IntentPrompt.h"
#include "ondevice/runtime/JsonGrammar.h"
#include "support/AwaitTask.h"
#include "support/QtPrinters.h"
#include "support/SettingsKit.h"

namespace orvel::assistant {
namespace {

using orvel::test::awaitTask;
using orvel::test::FakeLlmRuntime;
using orvel::test::FakeTime;
using orvel::test::Watched;
using test::json;
using test::Json;

TEST(IntentMaps, Validation) {
    struct Case {
        const char* in;
        const char* out;  // nullptr: no intent
    };
    // These two lie on either side of the limit for an intent name: 64 characters pass and 65 are
    // refused.
    const std::string long64(64, 'i');
    const std::string long65(65, 'i');
    // A valid map comes out with four keys in a fixed order: row two arrives shuffled, loses
    // "confidence" and gets {} for its null slots. An "ask" of the wrong type just becomes null,
    // but wrong types in "slots" or "missing" reject the whole map.
    const Case cases[] = {
        {R"({"intent":"reminder.create","slots":{"what":"позвонить"}})",
         R"({"intent":"reminder.create","slots":{"what":"позвонить"},"missing":[],"ask":null})"},
        {R"({"confidence":0.9,"ask":"Когда?","missing":["time"],"slots":null,"intent":"booking.create"})",
         R"({"intent":"booking.create","slots":{},"missing":["time"],"ask":"Когда?"})"},
        {R"({"intent":"x","ask":5})", R"({"intent":"x","slots":{},"missing":[],"ask":null})"},
        {R"({"intent":""})", nullptr},
        {R"({"intent":7})", nullptr},
        {R"({"slots":{}})", nullptr},
        {R"({"intent":"x","slots":[]})", nullptr},
        {R"({"intent":"x","missing":"time"})", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Json> got = validateIntentMap(json(c.in));
        if (!c.out) {
            EXPECT_FALSE(got) << c.in;
            continue;
        }
        ASSERT_TRUE(got) << c.in;
        // Comparing the dumped text makes the order of the keys part of the check.
        EXPECT_EQ(got->dump(), json(c.out).dump()) << "exact keys in order";
    }
    EXPECT_TRUE(validateIntentMap(Json{{"intent", long64}}));
    EXPECT_FALSE(validateIntentMap(Json{{"intent", long65}}));
    // Valid JSON of the wrong shape gives none, while text that is not JSON throws. The on-device
    // parse relies on this difference to report bad_shape or bad_json.
    EXPECT_FALSE(parseIntentJson(QStringLiteral(" [1] ")));
    EXPECT_TRUE(parseIntentJson(QStringLiteral("  {\"intent\":\"x\"}\n")));
    EXPECT_THROW(parseIntentJson(QStringLiteral("не JSON")), IntentJsonError);
    EXPECT_TRUE(isLocalIntent(QStringLiteral("booking.cancel")));
    EXPECT_TRUE(isLocalIntent(QStringLiteral("message.send")));
    // A reminder can be created locally but not deleted, so the part before the dot does not
    // decide alone. "bookings" shows that a similar beginning is not enough either.
    EXPECT_FALSE(isLocalIntent(QStringLiteral("reminder.delete")));
    EXPECT_FALSE(isLocalIntent(QStringLiteral("bookings")));
}

class OnDeviceParse : public ::testing::Test {
protected:
    // Passed to the parser by address as its source of timers. It moves when a test calls
    // advance(), so no test waits in real time.
    FakeTime time;
    std::shared_ptr<FakeLlmRuntime> runtime = std::make_shared<FakeLlmRuntime>();

    // The outcome code of a failed parse, or "ok".
    QString outcome() {
        try {
            awaitTask(parseIntentOnDevice(intentParserConfig(runtime, &time), QStringLiteral(" Забронируй ")));
            return QStringLiteral("ok");
        } catch (const ondevice::OnDeviceError& e) {
            // The failures share the code "offline"; the actual reason stands in the brackets of
            // the message.
            EXPECT_EQ(e.code(), QStringLiteral("offline"));
            const qsizetype open = e.message().indexOf(QLatin1Char('('));
            // For "на телефоне не вышло (timeout), сервер недоступен" the brackets are at 21 and
            // 29, so mid(22, 7) returns "timeout".
            return e.message().mid(open + 1, e.message().indexOf(QLatin1Char(')')) - open - 1);
        }
    }
};

TEST_F(OnDeviceParse, RequestAndOutcomes) {
    runtime->answer = {R"({"intent":"booking.create","slots":{"time":"19:30"},"confidence":1})", false};
    const ParsedIntent parsed =
        awaitTask(parseIntentOnDevice(intentParserConfig(runtime, &time), QStringLiteral(" Забронируй ")));
    EXPECT_EQ(parsed.intent.dump(), R"({"intent":"booking.create","slots":{"time":"19:30"},"missing":[],"ask":null})");
    EXPECT_EQ(parsed.source, AiSource::device);
    ASSERT_EQ(runtime->requests.size(), 1u);
    EXPECT_EQ(runtime->requests[0].userText, QStringLiteral(" Забронируй ")) << "not trimmed";
    EXPECT_EQ(runtime->requests[0].systemPrompt, ondevice::intentSystemPrompt());
    EXPECT_EQ(runtime->requests[0].grammar, ondevice::jsonObjectGrammar());
    EXPECT_EQ(runtime->requests[0].maxTokens, 160);

    struct Case {
        ondevice::GenerationResult answer;
        const char* outcome;
    };
    // The first and last rows have the same valid text. The flag alone turns the first into
    // too_long, so a cut-off answer is refused even if it happens to parse. "unsupported" has a
    // valid shape but means that the model gives the request up.
    const Case cases[] = {
        {{R"({"intent":"x"})", true}, "too_long"},
        {{R"({"intent":"unsupported"})", false}, "escalate"},
        {{R"({"intent":""})", false}, "bad_shape"},
        {{R"([1,2])", false}, "bad_shape"},
        {{R"({"intent":"x","slots":[1]})", false}, "bad_shape"},
        {{R"(Бронирую)", false}, "bad_json"},
        {{R"({"intent":"x"})", false}, "ok"},
    };
    for (const Case& c : cases) {
        runtime->answer = c.answer;
        EXPECT_EQ(outcome(), QString::fromUtf8(c.outcome)) << c.answer.text.toStdString();
    }
    // An error from the runtime itself keeps its own code as the reason in the brackets.
    runtime->failure = ondevice::OnDeviceError(QStringLiteral("busy"), QStringLiteral("worker"));
    EXPECT_EQ(outcome(), QStringLiteral("busy"));
    // Cleared first, so that the missing model is the one cause left for the next outcome.
    runtime->failure.reset();
    runtime->loaded = false;
    EXPECT_EQ(outcome(), QStringLiteral("no_model"));
}

TEST_F(OnDeviceParse, EightSecondsFromTheCallOfGenerate) {
    runtime->hold = true;
    runtime->answer = {R"({"intent":"x"})", false};
    Watched<ParsedIntent> parse(parseIntentOnDevice(intentParserConfig(runtime, &time), QStringLiteral("a")));
    time.advance(7999);
    // Lets a timeout that fired too early reach the parse before the check. The limit is 7999 + 1
    // = 8000 milliseconds.
    orvel::test::drainEvents();
    EXPECT_FALSE(parse.done());
    time.advance(1);
    ASSERT_TRUE(orvel::test::spinUntil([&] { return parse.done(); }));
    try {
        parse.get();
        ADD_FAILURE() << "parsed";
    } catch (const ondevice::OnDeviceError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("на телефоне не вышло (timeout), сервер недоступен"));
    }
    // The valid answer now comes to a parse that has already failed. Draining the events lets the
    // generation finish while the runtime and the clock still exist.
    runtime->release();  // the generation still ends in its own time
    orvel::test::drainEvents();
}

TEST(IntentParserProvider, FollowsTheSwitchAndTheRuntime) {
    orvel::test::SettingsKit settings;
    auto runtime = std::make_shared<FakeLlmRuntime>();
    runtime->answer = {R"({"intent":"reminder.create"})", false};
    FakeTime time;
    ProviderContainer container({settings.override(), ondevice::llmRuntimeProvider.overrideWithValue(runtime),
                                 timersProvider.overrideWithValue(&time)});
    // Reads the provider on each call, so a parser rebuilt after a change of the switch is the one
    // that runs.
    const auto parse = [&] { return awaitTask(container.read(intentParserProvider)(QStringLiteral("напомни"))); };
    ASSERT_TRUE(parse());
    const std::optional<Json> parsed = parse();
    ASSERT_TRUE(parsed);
    EXPECT_EQ(intentNameOf(*parsed), QStringLiteral("reminder.create")) << parsed->dump();

    runtime->answer = {R"({"intent":"unsupported"})", false};
    EXPECT_FALSE(parse()) << "a failed parse is none";
    runtime->loaded = false;
    // The baseline for both checks below: neither a missing model nor the switch may let another
    // request through.
    const std::size_t asked = runtime->requests.size();
    EXPECT_FALSE(parse());
    EXPECT_EQ(runtime->requests.size(), asked) << "no model: the runtime is not asked";

    // The model is back before the switch goes off, so the switch alone can be what stops the
    // request.
    runtime->loaded = true;
    awaitTask(container.notifier(account::assistantSwitchesProvider).setOnDeviceAi(false));
    EXPECT_FALSE(parse());
    EXPECT_EQ(runtime->requests.size(), asked) << "on-device AI off: the runtime is not asked";
}

}  // namespace
}  // namespace orvel::assistant
