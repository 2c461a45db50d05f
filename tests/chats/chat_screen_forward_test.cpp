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

// The title repeats the id, since these tests tell chats apart by id alone.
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
    // Each of the three chats is left out for a reason of its own: its assistant kind, its "sys:"
    // id, and being the current chat. An empty result is a valid answer.
    EXPECT_TRUE(
        forwardCandidates({chat("orvel", ChatKind::assistant), chat("sys:bookings"), chat("dm:a:me")}, "dm:a:me")
            .empty());
    const std::vector<ChatSummary> list{chat("orvel", ChatKind::assistant), chat("dm:a:me"),
                                        chat("g1", ChatKind::group),        chat("sys:x", ChatKind::work),
                                        chat("w1", ChatKind::work),         chat("dm:b:me")};
    // sys:x and w1 are both of the work kind, and only sys:x is dropped, so the id decides that
    // and not the kind. The others keep their order from the list.
    EXPECT_EQ(idsOf(forwardCandidates(list, "dm:a:me")), (QStringList{"g1", "w1", "dm:b:me"}));
    // When no chat has the current id, dm:a:me becomes a candidate like the others.
    EXPECT_EQ(idsOf(forwardCandidates(list, "nothing")), (QStringList{"dm:a:me", "g1", "w1", "dm:b:me"}));
}

class Translation : public ::testing::Test {
protected:
    Translation()
        : container(
              {messageTranslatorProvider.overrideWithValue([this](QString text) -> QCoro::Task<TranslationAnswer> {
                  // Counted before the wait, so a call is seen even if its answer never comes.
                  ++calls;
                  // The short wait makes the answer arrive after toggle() has returned, as with a
                  // real model, so busy() has something to cover.
                  co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                  if (!answer) co_return TranslationAnswer{std::nullopt, miss};
                  // The answer repeats the source text after a prefix, which shows that the model
                  // passed its own text on.
                  co_return TranslationAnswer{*answer + QStringLiteral(": ") + text, miss};
              })}) {
        model.attach(container);
        model.setText(QStringLiteral("Good morning everyone"));
    }
    // One tap and the wait for its answer. A tap that only hides or shows a translation already at
    // hand asks nothing, and the wait ends at once.
    void tapAndSettle() {
        model.toggle();
        ASSERT_TRUE(spinUntil([&] { return !model.busy(); }));
    }

    int calls = 0;
    // The prefix of a successful translation. Without it the translator answers with miss instead.
    std::optional<QString> answer = QStringLiteral("RU");
    TranslationMiss miss = TranslationMiss::aiOff;
    ProviderContainer container;
    // Declared after container, so it is destroyed first and never outlives the container it is
    // attached to.
    MessageTranslationModel model;
};

// The first tap fetches the translation, the second hides it, and the third shows the kept one
// again, which is why calls stays at 1.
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

TEST_F(Translation, WithoutATranslationTheToggleSaysPlainlyWhy) {
    answer.reset();
    const std::pair<TranslationMiss, QString> cases[] = {
        {TranslationMiss::aiOff,
         QStringLiteral("Перевод делает ИИ на компьютере — включите его: Настройки → ИИ на компьютере.")},
        {TranslationMiss::noModel, QStringLiteral("Переводить пока нечем: ИИ на компьютере включён, но модель не "
                                                  "загружена. Модель добавляется в Настройки → ИИ на компьютере.")},
        {TranslationMiss::failed, QStringLiteral("Модель на компьютере не смогла перевести это сообщение.")},
    };
    for (const auto& [why, text] : cases) {
        miss = why;
        // A new spy for each case, so the count of 1 below belongs to this tap alone.
        QSignalSpy notices(&model, &MessageTranslationModel::notice);
        tapAndSettle();
        EXPECT_FALSE(model.shown());
        EXPECT_FALSE(model.hasTranslation());
        EXPECT_EQ(model.toggleLabel(), QStringLiteral("Перевести"));
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0][0].toString(), text);
    }
    // A miss is not kept the way a translation is. Someone who switches the AI on after the first
    // notice gets a translation from the next tap on the same message.
    EXPECT_EQ(calls, 3) << "with no translation the model is asked again";
}

TEST(ChatScreenTranslation, TheTranslatorIsTheOnDeviceModelWhileOnDeviceAiIsOnAndLoaded) {
    // An empty text means that a miss is expected. In the first row miss is only a filler, as it
    // is compared only when there is no text.
    const struct {
        bool on;
        bool loaded;
        bool fails;
        std::optional<QString> text;
        TranslationMiss miss;
    } cases[] = {
        {true, true, false, QStringLiteral("Hello!"), TranslationMiss::failed},
        {false, true, false, std::nullopt, TranslationMiss::aiOff},
        {true, false, false, std::nullopt, TranslationMiss::noModel},
        {true, true, true, std::nullopt, TranslationMiss::failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "on " << c.on << ", loaded " << c.loaded << ", fails " << c.fails);
        // The setting comes from the test, and the runtime below is a fake. The translator read
        // from the container is the real one, so its own choice between the outcomes is what is
        // tested.
        test::SettingsKit settings(QJsonObject{{QStringLiteral("ondevice_ai"), c.on}});
        auto runtime = std::make_shared<test::FakeLlmRuntime>(
            ondevice::GenerationResult{QStringLiteral("Hello!"), false}, c.loaded);
        // Makes generation fail with an error, which the translator has to turn into the failed
        // miss and not let through to its caller.
        if (c.fails) runtime->failure = ondevice::OnDeviceError(QStringLiteral("generation"));
        ProviderContainer container({settings.override(), ondevice::llmRuntimeProvider.overrideWithValue(runtime)});
        const MessageTranslator translate = container.read(messageTranslatorProvider);
        const TranslationAnswer answer = test::awaitTask(translate(QStringLiteral("Hello")));
        EXPECT_EQ(answer.text, c.text);
        if (!c.text) {
            EXPECT_EQ(answer.miss, c.miss);
        }
        // Both conditions are checked before the runtime is used: with the AI off or no model
        // loaded it gets no request at all. A failing generation still counts as one request.
        const bool asked = c.on && c.loaded;
        ASSERT_EQ(runtime->requests.size(), asked ? 1u : 0u);
        if (asked) {
            EXPECT_EQ(runtime->requests[0].userText, QStringLiteral("Hello"));
        }
    }
}

}  // namespace
}  // namespace orvel::chats
