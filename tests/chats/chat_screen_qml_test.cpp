// The chat screen in a real QML engine and window on the offscreen platform, over a real
// repository on an encrypted file.

#include <gtest/gtest.h>

#include "ChatListScene.h"
#include "RepositoryKit.h"
#include "chats/conversation/ChatScreenModel.h"
#include "chats/conversation/ConversationShell.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "chats/repository/MessageWindowSize.h"
#include "core/hooks/ShellHooks.h"
#include "core/hooks/ShellInputs.h"
#include "core/locale/AppLocale.h"
#include "core/locale/LanguageChanges.h"
#include "core/providers/ProviderScope.h"
#include "core/screens/ScreenRegistry.h"
#include "shell/routing/RouterProvider.h"
#include "support/FakeLlmRuntime.h"
#include "support/QtPrinters.h"
#include "support/QuickFinders.h"
#include "support/SettingsKit.h"

namespace orvel::chats {
namespace {

using test::awaitTask;
using test::spinUntil;

// Each test seeds `kit` and calls show(), which builds a fresh ProviderScope over that data,
// creates the screen in it and waits until the model has left its loading state. From then on a
// test finds items by object name, drives them with clicks and keys, and checks the result in the
// items, in model() or back in the kit's messages. Input and storage both take effect with a
// delay, so a check follows settle(), or spinUntil() where several rounds may be needed. The
// widths and the `embedded` flag choose between the full screen and the pane.
class ChatScreenQml : public test::ChatListScene {
protected:
    // The screen is closed before the scope goes, because its root context was attached to that
    // scope; show() keeps the same order when it replaces a screen.
    void TearDown() override {
        close();
        scope.reset();
    }

    // Can be called again in one test: the earlier screen and scope are dropped first. An ASSERT
    // in here ends show() alone, not the test that called it.
    void show(const QString& chatId, bool embedded = false, int width = 420) {
        close();
        // The overrides make the screen read the kit's repository, a signed-in session and the
        // fake runtime in place of what these providers would otherwise build.
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            settings.override(), sessionStateProvider.overrideWithValue(AuthState::signedIn()),
            chatRepositoryProvider.overrideWithValue(kit.repo),
            ondevice::llmRuntimeProvider.overrideWithValue(runtime)});
        // Attached before the screen is created, so bindings that run during creation already find
        // the scope.
        scope->attachTo(qml().rootContext());
        // The screen as the route table's "ChatScreen" names it.
        registerConversationScreens();
        ASSERT_TRUE(create(ScreenRegistry::instance().componentData(QStringLiteral("ChatScreen")),
                           {{QStringLiteral("screenArguments"),
                             QVariantMap{{"chatId", chatId}, {"key", chatId}, {"embedded", embedded}}}},
                           QUrl(QStringLiteral("qrc:/test/Chat.qml"))));
        ASSERT_TRUE(QmlHarness::show({width, 800}));
        // Any state other than "loading" ends the wait, so a chat without messages passes too. The
        // tests that need rows wait for them on their own.
        ASSERT_TRUE(spinUntil([&] { return model()->bodyState() != QLatin1String("loading"); }));
        settle();
    }
    // Read from `root` at each call and not kept, since show() puts a new root in place. The
    // result is null when the property holds something else.
    ChatScreenModel* model() { return root->property("model").value<ChatScreenModel*>(); }
    // Hides the harness's own settle(). The store goes first so that what it delivers has reached
    // the models by the time the QML side is settled.
    void settle() {
        kit.store.settle();
        QmlHarness::settle();
    }
    // Only a visible item is clicked, so a hidden control fails here under its own name and not
    // later in some unrelated check.
    void tap(const char* name) {
        QQuickItem* i = visible(name);
        ASSERT_TRUE(i) << name;
        pointer->click(centre(i));
        settle();
    }

    // The kit, the settings and the runtime are declared before `scope`, so they are destroyed
    // after it; the scope's overrides are made from them.
    test::RepositoryKit kit;
    test::SettingsKit settings;
    // No model loaded, as on a computer that has none yet.
    std::shared_ptr<test::FakeLlmRuntime> runtime =
        std::make_shared<test::FakeLlmRuntime>(ondevice::GenerationResult{}, false);
    // Empty until the first show(), which must therefore run before a test reads
    // scope->container().
    std::unique_ptr<ProviderScope> scope;
};

// Built in local time, so that hour 0 is midnight in whatever time zone the test runs and the day
// dividers fall where the test expects them.
qint64 localMs(int day, int hour, int minute) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

// Anna's chat: a read message at `first` and an unread one at `second`.
void addTwoMessages(test::RepositoryKit& kit, qint64 first, qint64 second) {
    // The last argument is the chat's unread count. It has to agree with the statuses below: of
    // the two messages only m2 is merely delivered.
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"), 1);
    kit.addMessage(QStringLiteral("m1"), QStringLiteral("dm:ann:me"), QStringLiteral("ann"), data::MessageStatus::read,
                   first);
    kit.addMessage(QStringLiteral("m2"), QStringLiteral("dm:ann:me"), QStringLiteral("ann"),
                   data::MessageStatus::delivered, second);
}

TEST_F(ChatScreenQml, MidnightSplitsTheDaysAndTheUnreadDividerShows) {
    // 23:59 on the 1st and 0:00 on the 2nd are one minute apart but belong to two days, so two
    // dividers are due.
    addTwoMessages(kit, localMs(1, 23, 59), localMs(2, 0, 0));
    show(QStringLiteral("dm:ann:me"));
    ASSERT_TRUE(spinUntil([&] { return allVisible(root, QStringLiteral("day-divider")).size() == 2; }));
    EXPECT_EQ(visible("chat-title")->property("text").toString(), QStringLiteral("Анна"));
    // Not embedded, the header has a back control and no search; the composer test checks the
    // reverse for the pane.
    EXPECT_TRUE(visible("chat-back"));
    EXPECT_FALSE(visible("chat-search"));
}

// A language chosen while a chat is open reaches every text of it at once: the header, the days,
// the unread divider and the composer.
TEST_F(ChatScreenQml, ALanguageSwitchRetranslatesTheOpenChatAtOnce) {
    addTwoMessages(kit, localMs(1, 10, 0), localMs(2, 10, 0));
    show(QStringLiteral("dm:ann:me"), true, 900);
    ASSERT_TRUE(spinUntil([&] { return visible("unread-divider") != nullptr; }));
    // The texts the day dividers show, top to bottom.
    auto days = [&] {
        QStringList out;
        for (QQuickItem* divider : allVisible(root, QStringLiteral("day-divider")))
            out << divider->property("text").toString();
        return out;
    };
    // Kept to compare with later, so the test need not know how a date is worded in either
    // language.
    const QStringList daysBefore = days();
    ASSERT_FALSE(daysBefore.isEmpty());
    for (const char* text : {"Непрочитанные", "Сообщение", "был(а) недавно"})
        EXPECT_TRUE(test::showsVisibleText(root, QString::fromUtf8(text))) << text;

    // The locale is changed first and announced second: listeners that fetch their texts again on
    // the announcement must already find the new language.
    applyAppLocale(QStringLiteral("en"));
    LanguageChanges::instance().announce();
    settle();
    for (const char* text : {"Unread", "Message", "last seen recently"})
        EXPECT_TRUE(test::showsVisibleText(root, QString::fromUtf8(text))) << text;
    // The old texts must also be gone, which catches a label that kept its Russian text beside a
    // translated one.
    for (const char* text : {"Непрочитанные", "Сообщение", "был(а) недавно"})
        EXPECT_FALSE(test::showsVisibleText(root, QString::fromUtf8(text))) << text;
    EXPECT_NE(days(), daysBefore);
    // The language is shared by the whole process, so it is put back for the tests that compare
    // Russian texts.
    applyAppLocale(QStringLiteral("ru"));
    LanguageChanges::instance().announce();
}

TEST_F(ChatScreenQml, TheComposerRefusesThe4097thCharacterAndSendsWithTheButton) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    show(QStringLiteral("dm:ann:me"), true, 900);
    EXPECT_TRUE(visible("chat-empty"));
    EXPECT_FALSE(visible("chat-back")) << "the pane has no back control";
    EXPECT_TRUE(visible("chat-search"));
    QQuickItem* field = visible("composer");
    ASSERT_TRUE(field);
    // The field is filled exactly to the limit through its property; the one character too many is
    // then typed as a real key press.
    field->setProperty("text", QString(4096, QLatin1Char('a')));
    field->forceActiveFocus();
    // Ctrl+End puts the cursor behind the last character, so the 'b' would become number 4097.
    QTest::keyClick(window.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(window.get(), 'b');
    settle();
    EXPECT_EQ(field->property("text").toString().size(), 4096);
    // The field and the composer model are both checked, since a limit kept by one of them alone
    // would let the two texts drift apart.
    EXPECT_EQ(model()->composer()->text().size(), 4096);

    field->setProperty("text", QStringLiteral("привет"));
    settle();
    tap("send");
    // Sending finishes later than the click. The test waits for the stored message, then for the
    // emptied field, then for the bubble.
    ASSERT_TRUE(spinUntil([&] { return kit.messages(QStringLiteral("dm:ann:me")).size() == 1; }));
    EXPECT_EQ(kit.messages(QStringLiteral("dm:ann:me")).front().body, QStringLiteral("привет"));
    ASSERT_TRUE(spinUntil([&] { return field->property("text").toString().isEmpty(); }));
    ASSERT_TRUE(spinUntil([&] { return visible("bubble") != nullptr; }));
}

TEST_F(ChatScreenQml, ReplyBarShowsTheAnsweredMessageAndCancels) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    kit.addMessage(QStringLiteral("m1"), QStringLiteral("dm:ann:me"), QStringLiteral("ann"), data::MessageStatus::read);
    // 340 is under the 360 at which the assistant's button appears, while the audio call stays.
    // Tests that tap "call-orvel" use 420.
    show(QStringLiteral("dm:ann:me"), false, 340);
    EXPECT_FALSE(visible("call-orvel")) << "narrower than 360";
    EXPECT_TRUE(visible("call-audio"));
    // The chat holds a single message, so 0 can only mean m1.
    model()->startReply(0);
    settle();
    ASSERT_TRUE(visible("reply-bar"));
    // A message added without a body gets the text "текст" followed by its id, hence "текст m1".
    EXPECT_EQ(visible("reply-body")->property("text").toString(), QStringLiteral("текст m1"));
    tap("reply-cancel");
    EXPECT_FALSE(visible("reply-bar"));
    EXPECT_FALSE(model()->replying());
}

// The header strip of a grab: the rows from the top to `height`.
QImage headerStrip(QQuickWindow& window, int height) {
    // The copy counts image pixels, while callers pass a height in scene units; the two agree at a
    // device pixel ratio of 1.
    const QImage all = window.grabWindow();
    return all.copy(0, 0, all.width(), height);
}

// The same strip above the list is grabbed twice, once with rows scrolled under the list's top
// edge and once with the list hidden. A row that painted past the edge would make the two images
// differ.
TEST_F(ChatScreenQml, ALongChatNeverPaintsAboveItsListAndTheComposerTakesTheKeys) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    // Sixty messages one minute apart, 10:00 to 10:59, with the authors taking turns. The padded
    // ids m00 to m59 sort in the order of sending.
    for (int i = 0; i < 60; ++i)
        kit.addMessage(QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("dm:ann:me"),
                       i % 2 ? QStringLiteral("me") : QStringLiteral("ann"), data::MessageStatus::read,
                       localMs(3, 10, 0) + i * 60'000);
    show(QStringLiteral("dm:ann:me"), true, 900);
    QQuickItem* list = item("message-list");
    ASSERT_TRUE(list);
    // Rows are laid out over several rounds, so each poll settles first. More than three screens
    // of content leave room for the half screen scrolled below.
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return list->property("contentHeight").toDouble() > 3 * list->height();
    }));
    EXPECT_TRUE(item("composer")->hasActiveFocus()) << "an opened chat puts the keys in its composer";

    const int top = int(list->mapToScene(QPointF(0, 0)).y());
    // Guards the comparison: with a strip of no height the two images would be equal whatever the
    // list painted.
    ASSERT_GT(top, 40);
    // Half a screen up from the newest: rows stand right under the list's top edge.
    list->setProperty("contentY", list->property("contentY").toDouble() - list->height() / 2);
    settle();
    const QImage withRows = headerStrip(*window, top);
    // Only the list is hidden and the header stays as it was, so any difference between the grabs
    // comes from the list.
    list->setVisible(false);
    settle();
    const QImage withoutRows = headerStrip(*window, top);
    EXPECT_EQ(withRows, withoutRows) << "nothing of the list is painted above its top edge";
}

// A message the user sends while scrolled up is brought into view: the list goes to the newest.
TEST_F(ChatScreenQml, AMessageSentWhileScrolledUpIsBroughtIntoView) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    // The times run from 60 minutes to 1 minute before the kit's clock, so a message sent now is
    // newer than all of them.
    for (int i = 0; i < 60; ++i)
        kit.addMessage(QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("dm:ann:me"),
                       QStringLiteral("ann"), data::MessageStatus::read,
                       kit.time.now().toMSecsSinceEpoch() - (60 - i) * 60'000);
    show(QStringLiteral("dm:ann:me"), true, 900);
    QQuickItem* list = item("message-list");
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return list->property("contentHeight").toDouble() > 3 * list->height();
    }));
    list->setProperty("contentY", list->property("contentY").toDouble() - 2 * list->height());
    settle();
    // Makes sure the list has really left the newest message, or the last check would pass without
    // any scrolling.
    ASSERT_GT(list->property("distanceFromLatest").toDouble(), list->height());
    QQuickItem* field = visible("composer");
    // Typed keys go to the item with the focus, so the composer takes it before the text and the
    // Return that sends it.
    field->forceActiveFocus();
    for (const char c : std::string("hi")) QTest::keyClick(window.get(), c);
    QTest::keyClick(window.get(), Qt::Key_Return);
    // The message reaches the repository first and the list's model after that. The scroll
    // position says nothing before the 61st row exists.
    ASSERT_TRUE(spinUntil([&] { return kit.messages(QStringLiteral("dm:ann:me")).size() == 61; }));
    ASSERT_TRUE(spinUntil([&] { return model()->messages()->count() == 61; }));
    settle();
    // The list stands at its newest row again (within less than a line of it).
    EXPECT_TRUE(spinUntil([&] {
        settle();
        return list->property("distanceFromLatest").toDouble() < 16;
    })) << list->property("distanceFromLatest").toDouble();
}

// Delegates in the list's content item, pooled ones included.
int messageRowItems(QQuickItem* list) {
    int rows = 0;
    // Looks at the direct children whether they are visible or not, because a pooled delegate
    // stays a child while hidden. The name prefix leaves out whatever else the content item holds.
    for (QQuickItem* child : list->property("contentItem").value<QQuickItem*>()->childItems())
        if (child->objectName().startsWith(QLatin1String("row-"))) ++rows;
    return rows;
}

// Scrolling up loads all three pages and makes delegates for them. Back at the newest, the model
// must shrink to one page and the number of delegate items must fall to about what it was at
// opening, otherwise a long scroll would keep its items for as long as the chat is open.
TEST_F(ChatScreenQml, BackAtTheNewestTheDelegatesOfThePagesLetGoAreReleased) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    kit.addMessages(QStringLiteral("m"), QStringLiteral("dm:ann:me"), QStringLiteral("ann"),
                    3 * MessageWindowSize::kPage);
    show(QStringLiteral("dm:ann:me"), true, 900);
    QQuickItem* list = item("message-list");
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return messageRowItems(list) > 0;
    }));
    const int atOpen = messageRowItems(list);
    // Up through every page, a screen at a time, then back down to the newest.
    ASSERT_TRUE(spinUntil(
        [&] {
            // Each poll goes up one screen, which lets the next page load. It ends only when all
            // pages are in the model and the view is at the top, since the top of the loaded part
            // is reached before each further page.
            list->setProperty("contentY", list->property("contentY").toDouble() - list->height());
            settle();
            return model()->messages()->count() == 3 * MessageWindowSize::kPage &&
                   list->property("atYBeginning").toBool();
        },
        60'000));
    // Row 0 is the newest message, so the view's "beginning" is the newest end, while atYBeginning
    // above means the top edge with the oldest.
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    settle();
    model()->settleAtLatest();
    ASSERT_TRUE(spinUntil([&] { return model()->messages()->count() == MessageWindowSize::kPage; }));
    EXPECT_TRUE(spinUntil([&] {
        settle();
        // One delegate more than at opening is allowed; keeping those of the released pages would
        // go far beyond that.
        return messageRowItems(list) <= atOpen + 1;
    })) << messageRowItems(list)
        << " delegates, " << atOpen << " at open";
}

TEST_F(ChatScreenQml, ARightClickOnAMessageOffersReplyAndCopy) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    kit.addMessage(QStringLiteral("m1"), QStringLiteral("dm:ann:me"), QStringLiteral("ann"), data::MessageStatus::read);
    show(QStringLiteral("dm:ann:me"), true, 900);
    QQuickItem* bubble = visible("bubble");
    ASSERT_TRUE(bubble);
    // The centre is mapped to scene coordinates, which the mouse event sent to the window expects.
    const QPointF at = bubble->mapToScene(QPointF(bubble->width() / 2, bubble->height() / 2));
    QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, at.toPoint());
    settle();
    // The menu stands over the whole window.
    auto over = [&](const char* name) {
        // The search starts at the window's content item, because a menu laid over the window need
        // not be a descendant of the screen's root.
        const QList<QQuickItem*> found = allVisible(window->contentItem(), QString::fromLatin1(name));
        return found.isEmpty() ? nullptr : found.first();
    };
    ASSERT_TRUE(over("pointerMenu"));
    ASSERT_TRUE(over("menu-copy"));
    QQuickItem* reply = over("menu-reply");
    ASSERT_TRUE(reply);
    pointer->click(reply->mapToScene(QPointF(reply->width() / 2, reply->height() / 2)));
    settle();
    EXPECT_FALSE(over("pointerMenu"));
    ASSERT_TRUE(item("reply-bar"));
    EXPECT_EQ(item("reply-body")->property("text").toString(), QStringLiteral("текст m1"));
    // Choosing Reply gives the keys back to the composer, so the answer can be typed at once.
    EXPECT_TRUE(item("composer")->hasActiveFocus());
}

TEST_F(ChatScreenQml, CallsAndAskOrvelSayTheyAreNotThereYet) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    show(QStringLiteral("dm:ann:me"), false, 420);
    // The route is read before the taps and again afterwards; equal values show that the button
    // opened no page.
    const QString before = scope->container().read(shell::routerProvider)->currentLocation();
    tap("call-audio");
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return item("snackText") != nullptr;
    }));
    EXPECT_EQ(item("snackText")->property("text").toString(), QStringLiteral("«Позвонить» — в следующей версии"));
    tap("call-orvel");
    EXPECT_EQ(scope->container().read(shell::routerProvider)->currentLocation(), before) << "no empty page opened";
}

TEST_F(ChatScreenQml, AskOrvelGoesThroughTheAssistantsHookWhenItHasOne) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    show(QStringLiteral("dm:ann:me"), false, 420);
    int asked = 0;
    // Set after the screen was built, so the button has to look the hook up when it is tapped; a
    // copy taken at creation would miss it.
    scope->container().read(shellHooksProvider)->askAssistantFromScreen = [&] { ++asked; };
    const QString before = scope->container().read(shell::routerProvider)->currentLocation();
    tap("call-orvel");
    tap("call-orvel");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(scope->container().read(shell::routerProvider)->currentLocation(), before)
        << "the hook decides what opens";
}

TEST_F(ChatScreenQml, TheAwaySummaryIsAnAssistantCardWhoseActionsSayTheyAreNotThereYet) {
    // The group is added without a peer id. Its unread count of 12 matches the twelve delivered
    // messages below.
    kit.addChat(QStringLiteral("family"), QStringLiteral("Семья"), std::nullopt, 12, data::ChatKind::group);
    for (int i = 0; i < 12; ++i)
        kit.addMessage(QStringLiteral("m%1").arg(i), QStringLiteral("family"), QStringLiteral("ira"),
                       data::MessageStatus::delivered, localMs(3, 10, i));
    show(QStringLiteral("family"));
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return visible("away-card") != nullptr;
    }));
    QQuickItem* card = visible("away-card");
    // A summary card: its sup is the tag at the heading's right.
    EXPECT_EQ(visible("infoCardHeading", card)->property("text").toString(), QStringLiteral("Пока вас не было"));
    // The lookups start from the card, so a heading or note elsewhere on the screen cannot satisfy
    // them.
    EXPECT_EQ(visible("infoCardNote", card)->property("text").toString(), QStringLiteral("12 сообщений"));
    // The card shows four bullets although its note counts all twelve messages.
    EXPECT_EQ(allVisible(card, QStringLiteral("card-bullet")).size(), 4);
    tap("card-action-all");
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return item("snackText") != nullptr;
    }));
    EXPECT_EQ(item("snackText")->property("text").toString(), QStringLiteral("«Читать всё» — в следующей версии"));
}

// The page keys scroll the messages from the composer, where the keyboard is when a chat opens;
// Home and End only while it is empty (else they move the cursor). A chat with unread messages
// opens at the first of them.
TEST_F(ChatScreenQml, PageKeysScrollFromTheComposerAndUnreadChatsOpenAtTheFirstUnread) {
    // With 30 of 80 messages unread, the first unread one is number 80 - 30 = 50, hence row-m50
    // below.
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"), 30);
    for (int i = 0; i < 80; ++i)
        kit.addMessage(QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("dm:ann:me"),
                       QStringLiteral("ann"), i < 50 ? data::MessageStatus::read : data::MessageStatus::delivered,
                       kit.time.now().toMSecsSinceEpoch() - (80 - i) * 60'000);
    show(QStringLiteral("dm:ann:me"), true, 900);
    QQuickItem* list = item("message-list");
    // A visible item may still lie outside the list's viewport, so its rectangle is mapped into
    // the list and tested for overlap. A row that is partly cut off counts as in view; a missing
    // or hidden one does not.
    const auto inView = [&](const char* name) {
        QQuickItem* r = visible(name);
        if (!r) return false;
        const QRectF rect = r->mapRectToItem(list, QRectF(0, 0, r->width(), r->height()));
        return rect.bottom() > 0 && rect.top() < list->height();
    };
    const auto distance = [&] { return list->property("distanceFromLatest").toDouble(); };
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return inView("row-m50");
    })) << "opens at the first unread";
    // Looked up inside the row of m50, which proves the divider belongs to that message and not
    // merely to the screen.
    EXPECT_TRUE(visible("unread-divider", visible("row-m50")));
    // The newest message is out of view, so the chat did not open at its bottom.
    EXPECT_FALSE(inView("row-m79"));
    QQuickItem* field = visible("composer");
    ASSERT_TRUE(field->hasActiveFocus());
    QTest::keyClick(window.get(), Qt::Key_End);
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return distance() < 1.0;
    })) << "End from the empty composer goes to the newest";
    QTest::keyClick(window.get(), Qt::Key_PageUp);
    settle();
    const double onePage = distance();
    // A page must be more than half the list's height; the exact step is left open.
    EXPECT_GT(onePage, 0.5 * list->height());
    EXPECT_TRUE(field->hasActiveFocus()) << "the keyboard stays in the composer";
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    settle();
    EXPECT_LT(distance(), 1.0);
    // Two typed letters put the cursor at 2. Home must then bring it to 0 and leave the list where
    // it is.
    for (const char c : std::string("hi")) QTest::keyClick(window.get(), c);
    QTest::keyClick(window.get(), Qt::Key_Home);
    settle();
    EXPECT_LT(distance(), 1.0) << "Home moves the cursor of a composer with text";
    EXPECT_EQ(field->property("cursorPosition").toInt(), 0);
}

// With on-device AI on but no model loaded, the translate toggle says that nothing can translate
// rather than asking to turn on what is on.
TEST_F(ChatScreenQml, TranslateWithoutAModelSaysSoPlainly) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    // An English body gives the translate toggle something to work on.
    kit.addMessage(QStringLiteral("m1"), QStringLiteral("dm:ann:me"), QStringLiteral("ann"), data::MessageStatus::read,
                   localMs(3, 10, 0), QStringLiteral("See you at the station tomorrow morning"));
    show(QStringLiteral("dm:ann:me"));
    QQuickItem* toggle = visible("translate");
    ASSERT_TRUE(toggle);
    pointer->click(centre(toggle));
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return item("snackText") != nullptr;
    }));
    EXPECT_EQ(item("snackText")->property("text").toString(),
              QStringLiteral("Переводить пока нечем: ИИ на компьютере включён, но модель не загружена. Модель "
                             "добавляется в Настройки → ИИ на компьютере."));
    // The runtime was asked for nothing: the missing model is noticed before any generation
    // starts.
    EXPECT_TRUE(runtime->requests.empty());
    EXPECT_FALSE(visible("translation"));
}

}  // namespace
}  // namespace orvel::chats
