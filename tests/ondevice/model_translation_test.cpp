/*
 * Checks translateWithModel against a fake runtime that records each request and returns a preset
 * answer or failure. The tests look at both ends: the prompt, length and token limit that reach
 * the model, and the trimmed text or empty optional that comes back.
 */
#include <gtest/gtest.h>

#include "core/text/AppStrings.h"
#include "ondevice/translate/ModelTranslation.h"
#include "support/AwaitTask.h"
#include "support/FakeLlmRuntime.h"

namespace orvel::ondevice {
using orvel::test::awaitTask;

namespace {

// A model that answers a fixed text padded with spaces.
std::shared_ptr<test::FakeLlmRuntime> translator() {
    return std::make_shared<test::FakeLlmRuntime>(GenerationResult{QStringLiteral("  Привет  "), true});
}

TEST(ModelTranslation, AsksTheModelWithTheLanguagesPromptAndACutText) {
    auto runtime = translator();
    const QString text(3000, QLatin1Char('a'));
    EXPECT_EQ(awaitTask(translateWithModel(runtime, true, text)), std::optional(QStringLiteral("Привет")));
    ASSERT_EQ(runtime->requests.size(), 1u);
    const GenerationRequest& request = runtime->requests[0];
    EXPECT_EQ(request.userText.size(), 2000);
    EXPECT_EQ(request.maxTokens, 400);
    EXPECT_FALSE(request.grammar);
    EXPECT_TRUE(request.systemPrompt.startsWith(QStringLiteral("Ты переводчик.")));

    // The current strings are shared by the whole process, so Russian is set again right after the
    // call. The prompt is already recorded in `requests[1]` by then.
    AppStrings::setCurrent(AppStrings::english());
    awaitTask(translateWithModel(runtime, true, QStringLiteral("Привет")));
    AppStrings::setCurrent(AppStrings::russian());
    EXPECT_TRUE(runtime->requests[1].systemPrompt.startsWith(QStringLiteral("You are a translator.")));
}

// The `requests` column tells the two kinds of failure apart: 0 where the model must not be asked
// at all, 1 where it was asked and its answer was blank or an error.
TEST(ModelTranslation, EveryWayOfNotGettingATranslationAnswersNone) {
    struct Case {
        const char* name;
        bool onDevice;
        bool loaded;
        QString answer;
        bool fails;
        size_t requests;
    } cases[] = {
        {"on-device AI off", false, true, QStringLiteral("x"), false, 0},
        {"not loaded", true, false, QStringLiteral("x"), false, 0},
        {"only spaces", true, true, QStringLiteral("  \n "), false, 1},
        {"model error", true, true, QStringLiteral("x"), true, 1},
    };
    for (const Case& c : cases) {
        auto runtime = translator();
        runtime->loaded = c.loaded;
        runtime->answer.text = c.answer;
        if (c.fails) runtime->failure = OnDeviceError(QStringLiteral("generate_failed"));
        EXPECT_EQ(awaitTask(translateWithModel(runtime, c.onDevice, QStringLiteral("Hello"))), std::nullopt) << c.name;
        EXPECT_EQ(runtime->requests.size(), c.requests) << c.name;
    }
}

TEST(ModelTranslation, TheCutNeverSplitsASurrogatePair) {
    auto runtime = translator();
    // The emoji takes two UTF-16 units, at positions 1999 and 2000. A plain cut at 2000 would keep
    // its first half, so the text must end at 1999.
    const QString text = QString(1999, QLatin1Char('a')) + QString::fromUtf8("😀") + QStringLiteral("tail");
    awaitTask(translateWithModel(runtime, true, text));
    EXPECT_EQ(runtime->requests[0].userText, QString(1999, QLatin1Char('a')));
}

}  // namespace

}  // namespace orvel::ondevice
