// Forwarding candidates and the translate toggle under foreign messages.

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QSignalSpy>

#include "chats/conversation/ForwardCandidates.h"
#include "chats/conversation/MessageTranslation.h"
#include "ondevice/runtime/LlmRuntime.h"
#include "support/AwaitTask.h"
#include "support/FakeLlmRuntime.h"
#include "support/QtPrinters.h"
#include "support/SettingsKit.h"

namespace orvel::chats {

using data::ChatKind;
using data::ChatSummary;

namespace {

using test::spinUntil;

ChatSummary chat(const char* id, ChatKind kind = ChatKind::personal) {
    ChatSummary c;
    c.id = QString::fromLatin1(id);
    c.title = c.id;
    c.kind = kind;
    return c;
}

QStringList idsOf(const std::vector<ChatSummary>& list) {
    QStringList out;
    for (const ChatSummary& c : list) out << c.id;
    return out;
}

TEST(ChatScreenForward, LeavesOutTheCurrentTheAssistantAndSystemChats) {
    EXPECT_TRUE(
        forwardCandidates({chat("orvel", ChatKind::assistant), chat("sys:bookings"), chat("dm:a:me")}, "dm:a:me")
            .empty());
    const std::vector<ChatSummary> list{chat("orvel", ChatKind::assistant), chat("dm:a:me"),
                                        chat("g1", ChatKind::group),        chat("sys:x", ChatKind::work),
                                        chat("w1", ChatKind::work),         chat("dm:b:me")};
    EXPECT_EQ(idsOf(forwardCandidates(list, "dm:a:me")), (QStringList{"g1", "w1", "dm:b:me"}));
    EXPECT_EQ(idsOf(forwardCandidates(list, "nothing")), (QStringList{"dm:a:me", "g1", "w1", "dm:b:me"}));
}

class Translation : public ::testing::Test {
protected:
    Translation()
        : container(
              {messageTranslatorProvider.overrideWithValue([this](QString text) -> QCoro::Task<std::optional<QString>> {
                  ++calls;
                  co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                  if (!answer) co_return std::nullopt;
                  co_return *answer + QStringLiteral(": ") + text;
              })}) {
        model.attach(container);
        model.setText(QStringLiteral("Good morning everyone"));
    }
    void tapAndSettle() {
        model.toggle();
        ASSERT_TRUE(spinUntil([&] { return !model.busy(); }));
    }

    int calls = 0;
    std::optional<QString> answer = QStringLiteral("RU");
    ProviderContainer container;
    MessageTranslationModel model;
};

TEST_F(Translation, ThreeTapsAskTheModelOnce) {
    EXPECT_EQ(model.toggleLabel(), QStringLiteral("Перевести"));
    tapAndSettle();
    EXPECT_TRUE(model.shown());
    EXPECT_EQ(model.translation(), QStringLiteral("RU: Good morning everyone"));
    EXPECT_EQ(model.toggleLabel(), QStringLiteral("Показать оригинал"));
    tapAndSettle();
    EXPECT_FALSE(model.shown());
    EXPECT_EQ(model.toggleLabel(), QStringLiteral("Перевести"));
    tapAndSettle();
    EXPECT_TRUE(model.shown());
    EXPECT_EQ(calls, 1);
}

TEST_F(Translation, WithoutAModelTheToggleSaysHowToTurnItOn) {
    answer.reset();
    QSignalSpy notices(&model, &MessageTranslationModel::notice);
    tapAndSettle();
    EXPECT_FALSE(model.shown());
    EXPECT_FALSE(model.hasTranslation());
    EXPECT_EQ(model.toggleLabel(), QStringLiteral("Перевести"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0][0].toString().startsWith(QStringLiteral("Перевод делает ИИ на компьютере")));
    tapAndSettle();
    EXPECT_EQ(calls, 2) << "with no translation the model is asked again";
}

TEST(ChatScreenTranslation, TheTranslatorIsTheOnDeviceModelWhileOnDeviceAiIsOn) {
    for (const bool on : {true, false}) {
        test::SettingsKit settings(QJsonObject{{QStringLiteral("ondevice_ai"), on}});
        auto runtime =
            std::make_shared<test::FakeLlmRuntime>(ondevice::GenerationResult{QStringLiteral("Hello!"), false});
        ProviderContainer container({settings.override(), ondevice::llmRuntimeProvider.overrideWithValue(runtime)});
        const MessageTranslator translate = container.read(messageTranslatorProvider);
        const std::optional<QString> answer = test::awaitTask(translate(QStringLiteral("Hello")));
        EXPECT_EQ(answer, on ? std::optional(QStringLiteral("Hello!")) : std::nullopt) << on;
        ASSERT_EQ(runtime->requests.size(), on ? 1u : 0u) << on;
        if (on) {
            EXPECT_EQ(runtime->requests[0].userText, QStringLiteral("Hello"));
        }
    }
}

}  // namespace
}  // namespace orvel::chats
