// The assistant chat in a real QML engine and window on the offscreen platform, driven by clicks and
// keys, over a scripted answerer or the demo chain.

#include "AssistantScreens.h"
#include "assistant/chat/AssistantConversation.h"
#include "assistant/chat/PendingAssistantPrompt.h"
#include "support/QtPrinters.h"

namespace orvel::assistant::test {
namespace {

// Offers two things to tap: a link, and an action with just an id and a text. The id becomes part
// of the button's name, card-action-later.
data::AssistantCard linkCard() {
    data::AssistantCard card;
    card.title = QStringLiteral("Ужин");
    card.open = data::CardLink{QStringLiteral("Меню")};
    data::CardAction later;
    later.id = QStringLiteral("later");
    later.text = QStringLiteral("Позже");
    card.actions = {later};
    return card;
}

// Puts the chat screen on top of the shared screen fixture. A test that scripts its answers calls
// useBackend() before showChat(); the tests that leave it out run on the demo chain.
class AssistantChat : public AssistantScreens {
protected:
    // The flag is written into the QML source as a JavaScript boolean, so each call builds a new
    // piece of QML with its own arguments.
    void showChat(bool embedded = false) {
        show(QByteArray(
                 "AssistantChatScreen { objectName: \"screen\"; screenArguments: ({ chatId: \"orvel\", embedded: ") +
             (embedded ? "true" : "false") + " }) }");
    }
    // A missing item gives -1, which makes a check that it lies below another one fail. The tests
    // check the upper line first, because its absence would give -1 on the other side of the
    // comparison.
    double sceneY(const char* name) {
        QQuickItem* i = item(name);
        return i ? i->mapToScene(QPointF(0, 0)).y() : -1;
    }
    // Counts the lines held by the provider rather than those on screen, so it also works while
    // the window is closed.
    std::size_t conversationSize() { return container().read(assistantConversationProvider)->lines().size(); }
};

TEST_F(AssistantChat, ANewConversationShowsTheHintThenTheRequestTheThinkingLineAndTheReply) {
    // The held answer keeps the request open, which leaves time to look at the thinking line
    // before answerNext() ends it.
    backend->hold = true;
    useBackend();
    showChat();
    EXPECT_EQ(textOf("ask-empty"),
              "Скажите или напишите, что сделать: забронировать столик, напомнить, узнать погоду.");
    EXPECT_EQ(textOf("ask-title"), "Orvel");
    EXPECT_EQ(textOf("ask-subtitle"), "помощник");
    EXPECT_TRUE(item("ask-back"));

    typeAndSend("ask-input", QStringLiteral("Привет"));
    EXPECT_EQ(backend->requests, std::vector<QString>({"Привет"}));
    EXPECT_EQ(item("ask-input")->property("text").toString(), "");
    EXPECT_FALSE(item("ask-empty"));
    ASSERT_TRUE(item("ask-user"));
    EXPECT_EQ(textOf("ask-user"), "Привет");
    EXPECT_EQ(item("ask-user")->property("timeLabel").toString(), "12:00");
    EXPECT_EQ(textOf("ask-thinking"), "Orvel думает…");
    // The list grows upwards: the thinking line is below the request.
    EXPECT_GT(sceneY("ask-thinking"), sceneY("ask-user"));

    // The clock moves before the answer is released, so the reply gets a label of its own: 65
    // seconds after 12:00:00 is 12:01:05, shown as 12:01. The request keeps 12:00.
    now = now.addSecs(65);
    backend->answerNext({QStringLiteral("Здравствуйте!"), std::nullopt});
    // The reply reaches the list through the event loop, so the test polls for its item instead of
    // looking once.
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return item("ask-reply") != nullptr;
    }));
    EXPECT_EQ(textOf("ask-reply"), "Здравствуйте!");
    EXPECT_EQ(item("ask-reply")->property("timeLabel").toString(), "12:01");
    EXPECT_FALSE(item("ask-thinking"));
    EXPECT_GT(sceneY("ask-reply"), sceneY("ask-user"));
}

// Without a speech engine on this computer, the microphone says to type instead.
TEST_F(AssistantChat, TheMicrophoneWithoutSpeechAsksToType) {
    showChat();
    // The input is empty, and in that state the button named "send" acts as the microphone.
    tap("send");
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return snackText() == "Голосом — в приложении на телефоне. Здесь напишите словами.";
    }));
}

TEST_F(AssistantChat, AReplyWithACardShowsTheCardAndNotItsText) {
    // The reply carries both a text and a card, so the checks can show that the card takes the
    // place of the text.
    backend->reply = {QStringLiteral("текст под карточкой"), linkCard()};
    useBackend();
    showChat(true);
    EXPECT_FALSE(item("ask-back")) << "embedded: no back button";
    typeAndSend("ask-input", QStringLiteral("Ужин"));
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return item("assistant-card") != nullptr;
    }));
    EXPECT_FALSE(item("ask-reply"));
    // Searches the whole window, so the text would be found under any object name, not just
    // "ask-reply".
    EXPECT_FALSE(orvel::test::showsVisibleText(window->contentItem(), "текст под карточкой"));

    // The link and an action without an intent only say they are not there yet.
    tap("card-open");
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return snackText() == "«Меню» — в следующей версии";
    }));
    tap("card-action-later");
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return snackText() == "«Позже» — в следующей версии";
    }));
    // The request and the reply. Both notices went to the snackbar and added no line to the
    // conversation.
    EXPECT_EQ(conversationSize(), 2u);
}

TEST_F(AssistantChat, AFailedRequestLeavesTheRequestFollowedByTheNotice) {
    backend->hold = true;
    useBackend();
    showChat();
    typeAndSend("ask-input", QStringLiteral("Погода"));
    // Fails the held request. Its line was added on sending and stays, with the notice below it
    // where a reply would have been.
    backend->failNext();
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return item("ask-note") != nullptr;
    }));
    EXPECT_EQ(textOf("ask-note"), "Не получилось ответить. Попробуйте ещё раз.");
    EXPECT_EQ(textOf("ask-user"), "Погода");
    EXPECT_GT(sceneY("ask-note"), sceneY("ask-user"));
    EXPECT_FALSE(item("ask-thinking"));
}

TEST_F(AssistantChat, TheDemoBookingAsksItsQuestionAndRunsOnYesOnly) {
    // No useBackend() here: the card, its two actions and the question come from the demo booking
    // sample.
    showChat();
    typeAndSend("ask-input", QStringLiteral("Забронируй столик"));
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return item("card-action-book") != nullptr;
    }));

    tap("card-action-book");
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return item("confirm-question") != nullptr;
    }));
    EXPECT_EQ(textOf("confirm-question"), "Бронирую столик на 19:30 на четверых?");
    // While it runs every action is disabled and the running one carries the ellipsis.
    EXPECT_EQ(item("card-action-book")->property("label").toString(), "Забронировать…");
    // The action counts as running from the tap, while its question is still open, so the other
    // button is already disabled before yes or no.
    EXPECT_FALSE(item("card-action-other")->isEnabled());
    tap("confirm-yes");
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return textOf("ask-note") == "Готово.";
    }));
    // The question closes with its own fade, which may outlast the action.
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return item("confirm-question") == nullptr;
    }));
    EXPECT_EQ(item("card-action-book")->property("label").toString(), "Забронировать");
    EXPECT_TRUE(item("card-action-other")->isEnabled());

    // A second run of the same action shows that the first one left it usable, and takes the path
    // of a refusal.
    tap("card-action-book");
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return item("confirm-no") != nullptr;
    }));
    tap("confirm-no");
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return textOf("ask-note") == "Отменено.";
    }));
    // A refusal ends the run as well, so the button must come back.
    EXPECT_TRUE(item("card-action-book")->isEnabled());
}

TEST_F(AssistantChat, PendingPromptsAreSentOnceEachTrimmedAndBlankOnesAreDropped) {
    useBackend();
    auto pending = container().read(pendingPromptProvider);
    // Pushed before any screen exists: the prompt waits in the provider until the chat opens and
    // takes it.
    pending->push(QStringLiteral("  Какая погода?  "));
    showChat();
    ASSERT_TRUE(spinUntil([&] { return backend->requests.size() == 1; }));
    EXPECT_EQ(backend->requests[0], "Какая погода?");
    // Taking a prompt empties the provider, which keeps the same prompt from being sent again.
    EXPECT_FALSE(pending->value());

    pending->push(QStringLiteral("Ещё"));
    ASSERT_TRUE(spinUntil([&] { return backend->requests.size() == 2; }));
    pending->push(QStringLiteral("   "));
    // Waiting for the value to clear shows that the blank prompt was taken and dropped, not
    // overwritten by the next push.
    ASSERT_TRUE(spinUntil([&] { return !pending->value(); }));
    // The same text as two pushes before. It must be sent again, so a prompt may not be skipped
    // for being equal to an earlier one.
    pending->push(QStringLiteral("Ещё"));
    ASSERT_TRUE(spinUntil([&] { return backend->requests.size() == 3; }));
    // Gives a surplus request time to arrive before the full list is compared.
    settle();
    EXPECT_EQ(backend->requests, std::vector<QString>({"Какая погода?", "Ещё", "Ещё"}));
}

TEST_F(AssistantChat, AReplyThatArrivesAfterTheScreenClosedIsShownWhenItOpensAgain) {
    backend->hold = true;
    useBackend();
    showChat();
    typeAndSend("ask-input", QStringLiteral("Напомни"));
    // The window goes while the answer is still held. The conversation lives in the container, so
    // the reply is added there with no screen to show it.
    close();
    backend->answerNext({QStringLiteral("Напомню."), std::nullopt});
    // Two lines mean that the reply has been stored, so the reopened screen can be checked without
    // further waiting.
    ASSERT_TRUE(spinUntil([&] { return conversationSize() == 2; }));
    showChat();
    EXPECT_EQ(textOf("ask-user"), "Напомни");
    EXPECT_EQ(textOf("ask-reply"), "Напомню.");
    EXPECT_FALSE(item("ask-thinking"));
}

TEST_F(AssistantChat, TenHotkeyPressesOpenOneAssistantPageAndTheChatsAskTheSameWay) {
    useBackend();
    plugAssistantHooks(container());
    ASSERT_TRUE(hooks->askAssistantFromHotkey);
    // Events are processed after the tenth press, so the later presses cannot rely on queued work
    // of the first one having run.
    for (int i = 0; i < 10; ++i) hooks->askAssistantFromHotkey();
    QCoreApplication::processEvents();
    EXPECT_EQ(router->currentLocation(), "/chat/orvel");
    EXPECT_EQ(router->pageNames().count("/chat/:id"), 1);

    // A prompt handed over while the chat is on top is still sent, once.
    openAssistantTab(container(), QStringLiteral("Что нового?"));
    EXPECT_EQ(router->pageNames().count("/chat/:id"), 1);
    // Puts up the screen that takes the waiting prompt; the checks before it looked at the router
    // alone.
    showChat();
    ASSERT_TRUE(spinUntil([&] { return backend->requests.size() == 1; }));
    EXPECT_EQ(backend->requests[0], "Что нового?");
}

}  // namespace
}  // namespace orvel::assistant::test
