// The chat screen's model over a real repository on an encrypted file: what it sends (with the
// reply's quotation), what it says when the repository refuses, the header by kind, and the one read
// mark when it opens.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ChatScreenFakes.h"
#include "RepositoryKit.h"
#include "chats/conversation/ChatContacts.h"
#include "chats/conversation/ChatScreenModel.h"
#include "chats/listing/ChatListProviders.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/hooks/ShellInputs.h"
#include "core/screens/ScreenRegistry.h"
#include "shell/routing/RouterProvider.h"
#include "support/QtPrinters.h"
#include "support/SettingsKit.h"

namespace orvel::chats {

using data::AppDatabase;
using data::ChatKind;
using data::MessageRow;
using data::MessagesCompanion;
using data::MessageStatus;
using data::OutboundEnvelope;
using data::updateRows;

namespace {

using test::awaitTask;
using test::spinUntil;

// Each test fills a real repository through the kit, opens a model on a chat by open(), then
// checks the model's own state, the rows the repository stored and the envelopes its transport was
// given. The container hands the model the kit's repository and a signed-in session, so what the
// model writes and what the kit reads back are the same data. Work finishes later on the event
// loop, so a check follows a wait for its condition, or a settled store when nothing is expected
// to happen.
class ChatScreenModelTest : public ::testing::Test {
protected:
    ChatScreenModelTest()
        : container({settings.override(), sessionStateProvider.overrideWithValue(AuthState::signedIn()),
                     chatRepositoryProvider.overrideWithValue(kit.repo)}) {}

    // The conversation UI and the chat id are set before attach(), which starts the loading. The
    // wait uses EXPECT because a fatal ASSERT can't be used in a function that returns a value.
    // Settling the store afterwards lets writes set off by the opening finish before the test
    // looks.
    std::unique_ptr<ChatScreenModel> open(const QString& chatId) {
        auto model = std::make_unique<ChatScreenModel>();
        model->setConversationUi(ui);
        model->setChatId(chatId);
        model->attach(container);
        EXPECT_TRUE(spinUntil([&] { return model->bodyState() != QLatin1String("loading"); }));
        kit.store.settle();
        return model;
    }
    // Delivered and read receipts share the one priority, so this counts both. Tests that care
    // which kind went compare the count before and after a step.
    int receiptsSent() const {
        int n = 0;
        for (const OutboundEnvelope& e : kit.transport->given) n += e.priority == QLatin1String("receipt");
        return n;
    }
    std::vector<MessageRow> messagesOf(const QString& chatId) { return kit.messages(chatId); }
    // Sends through the composer, as the user's Send press does.
    void send(ChatScreenModel& model, const QString& text) {
        // The composer is done sending after a refusal as well as after a success, so the helper
        // serves both and the caller checks which it was. A failed ASSERT here leaves only the
        // helper; the test itself goes on.
        model.composer()->setText(text);
        model.composer()->send();
        ASSERT_TRUE(spinUntil([&] { return !model.composer()->sending(); }));
        kit.store.settle();
    }

    test::RepositoryKit kit;
    test::SettingsKit settings;
    // Declared after kit and settings because its initializer reads both, and members are built in
    // declaration order. Moving it above them would use them before they exist.
    ProviderContainer container;
    // Shared with every model that open() makes, so notices pile up over a test and a change to
    // lookedAt reaches models already open.
    std::shared_ptr<test::FakeConversationUi> ui = std::make_shared<test::FakeConversationUi>();
};

TEST_F(ChatScreenModelTest, ARepliedTextQuotesItsTarget) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    kit.addMessage(QStringLiteral("photo"), QStringLiteral("dm:ann:me"), QStringLiteral("ann"), MessageStatus::read,
                   1'699'000'000'000);
    AppDatabase& d = kit.db();
    // The kit's message is rewritten in place: clearing the body and setting an attachment leaves
    // the quotation no text to take.
    awaitTask(d.run([&d](data::DbSession& s) {  // a photo without caption: an attachment and an empty body
        MessagesCompanion change;
        change.body = QString();
        change.attachment = std::optional<QString>(
            QStringLiteral(R"({"id":"0123456789ab","name":"p.png","size":3,"mime":"image/png","kind":"photo"})"));
        updateRows(s, d.messages, change, d.messages.id().equals(QStringLiteral("photo")));
    }));
    kit.addMessage(QStringLiteral("long"), QStringLiteral("dm:ann:me"), QStringLiteral("ann"), MessageStatus::read,
                   1'699'000'001'000);
    awaitTask(d.run([&d](data::DbSession& s) {
        MessagesCompanion change;
        // 200 characters over two lines. A cut after 80 falls inside the run of a's, so neither
        // the line break nor the b's may show up in the quotation.
        change.body = QString(100, QLatin1Char('a')) + QStringLiteral("\n") + QString(99, QLatin1Char('b'));
        updateRows(s, d.messages, change, d.messages.id().equals(QStringLiteral("long")));
    }));
    auto model = open(QStringLiteral("dm:ann:me"));
    ASSERT_EQ(model->messages()->count(), 2);

    // Row 0 is the newest message, so with two stored the long one is row 0 and the photo row 1.
    model->startReply(1);  // the photo, one above the newest
    EXPECT_TRUE(model->replying());
    EXPECT_EQ(model->replyBody(), QStringLiteral("Вложение"));
    send(*model, QStringLiteral("  классное фото "));
    // The quotation is part of the stored body: a marked first line, then the typed text with its
    // outer spaces trimmed. With an empty body the target is quoted by the word for an attachment.
    EXPECT_EQ(messagesOf(QStringLiteral("dm:ann:me")).back().body, QStringLiteral("› Вложение\nклассное фото"));
    EXPECT_FALSE(model->replying());
    EXPECT_TRUE(model->composer()->text().isEmpty());

    // The sent reply took row 0 and pushed the others down by one, so the same index now names a
    // different target.
    model->startReply(1);  // the long message, now one above the sent reply
    send(*model, QStringLiteral("да"));
    // 80 of the 100 a's are kept and an ellipsis marks the cut, so the quotation stays on one line
    // above the answer.
    EXPECT_EQ(messagesOf(QStringLiteral("dm:ann:me")).back().body,
              QStringLiteral("› ") + QString(80, QLatin1Char('a')) + QStringLiteral("…\nда"));
}

TEST_F(ChatScreenModelTest, ATooLongReplyKeepsTheTextAndTheReplyTarget) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    kit.addMessage(QStringLiteral("m1"), QStringLiteral("dm:ann:me"), QStringLiteral("ann"), MessageStatus::read);
    auto model = open(QStringLiteral("dm:ann:me"));
    model->startReply(0);
    // The quotation line goes in front of the typed text, so the whole body comes out longer than
    // these 4096 characters.
    const QString text(4096, QLatin1Char('x'));
    send(*model, text);
    // A refusal has to leave the user able to shorten the text and send again, so the text and the
    // reply target both survive it, and the one stored row is still m1.
    EXPECT_EQ(ui->notices, QStringList{QStringLiteral("Сообщение слишком длинное.")});
    EXPECT_EQ(model->composer()->text(), text);
    EXPECT_TRUE(model->replying());
    EXPECT_EQ(messagesOf(QStringLiteral("dm:ann:me")).size(), 1u) << "nothing stored";
}

TEST_F(ChatScreenModelTest, AChatNobodyHasShowsAnEmptyHeaderAndCallsNothing) {
    // No chat was added under this id, so loading ends without a chat row and the header falls
    // back to an empty title and the last-seen line of a direct chat.
    auto model = open(QStringLiteral("dm:ghost:me"));
    EXPECT_EQ(model->title(), QString());
    EXPECT_EQ(model->subtitle(), QStringLiteral("был(а) недавно"));
    EXPECT_FALSE(model->canBlock());
    EXPECT_FALSE(model->messages()->data(model->messages()->index(0), MessageListModel::ScamCheckRole).toBool());
    // The router comes from the container the model is attached to, so a call that navigated would
    // show up as a changed location.
    const std::shared_ptr<shell::Router> router = container.read(shell::routerProvider);
    const QString before = router->currentLocation();
    model->startCall(false);
    model->startCall(true);
    EXPECT_EQ(router->currentLocation(), before);
}

TEST_F(ChatScreenModelTest, HeaderByKind) {
    kit.addChat(QStringLiteral("g1"), QStringLiteral("Семья"), std::nullopt, 0, ChatKind::group);
    kit.addMessage(QStringLiteral("a"), QStringLiteral("g1"), QStringLiteral("me"), MessageStatus::sent);
    kit.addChat(QStringLiteral("w1"), QStringLiteral("Работа"), std::nullopt, 0, ChatKind::work);
    // Three different authors write in this chat, the user among them. The kit is given no member
    // list, so the expected count of three has only the messages to come from.
    kit.addMessage(QStringLiteral("b"), QStringLiteral("w1"), QStringLiteral("me"), MessageStatus::sent,
                   1'700'000'000'000);
    kit.addMessage(QStringLiteral("c"), QStringLiteral("w1"), QStringLiteral("ivan"), MessageStatus::read,
                   1'700'000'001'000);
    kit.addMessage(QStringLiteral("d"), QStringLiteral("w1"), QStringLiteral("olga"), MessageStatus::read,
                   1'700'000'002'000);
    kit.addChat(QStringLiteral("orvel"), QStringLiteral("Орвел"), std::nullopt, 0, ChatKind::assistant);
    EXPECT_EQ(open(QStringLiteral("g1"))->subtitle(), QStringLiteral("группа")) << "only the user wrote";
    auto work = open(QStringLiteral("w1"));
    EXPECT_EQ(work->subtitle(), QStringLiteral("3 участника"));
    EXPECT_TRUE(work->avatarSquare());
    const std::shared_ptr<shell::Router> router = container.read(shell::routerProvider);
    const QString before = router->currentLocation();
    // Opening the earlier models may have left notices; clearing them lets the next check compare
    // the whole list with this call's single notice.
    ui->notices.clear();
    work->startCall(true);
    EXPECT_EQ(router->currentLocation(), before) << "no call screen yet: no empty page";
    EXPECT_EQ(ui->notices, QStringList{QStringLiteral("«Видеозвонок» — в следующей версии")});
    work->askAssistant();
    EXPECT_EQ(ui->notices.last(), QStringLiteral("«Спросить Орвел» — в следующей версии"))
        << "no assistant chat screen yet";
    EXPECT_EQ(router->currentLocation(), before);
    // startCall() navigates only when a call screen is registered; until then it shows the notice
    // checked above. The registry is one instance for the whole process, so the entry is taken out
    // again right after the call, or later tests would see a call screen too.
    ScreenRegistry::instance().registerScreen(QStringLiteral("CallScreen"),
                                              {QStringLiteral("Orvel.Test"), QStringLiteral("CallScreen")});
    work->startCall(true);
    ScreenRegistry::instance().removeScreen(QStringLiteral("CallScreen"));
    // The route carries the chat id, the video flag from the true argument, the other participants
    // without the user (%2C is the comma between ivan and olga) and the percent-encoded UTF-8 of
    // the chat title.
    EXPECT_EQ(router->currentLocation(),
              QStringLiteral("/call/w1?video=1&m=ivan%2Colga&title=%D0%A0%D0%B0%D0%B1%D0%BE%D1%82%D0%B0"));
    auto assistant = open(QStringLiteral("orvel"));
    EXPECT_EQ(assistant->subtitle(), QStringLiteral("помощник"));
    EXPECT_EQ(assistant->avatarId(), QStringLiteral("orvel"));
}

TEST_F(ChatScreenModelTest, OpeningMarksReadOnceAndSetsTheUnreadCountOnce) {
    // The stored count matches the messages below: of the 20, the first 8 are read and the
    // remaining 12 only delivered.
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"), 12);
    for (int i = 0; i < 20; ++i)
        kit.addMessage(QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("dm:ann:me"),
                       QStringLiteral("ann"), i < 8 ? MessageStatus::read : MessageStatus::delivered,
                       1'700'000'000'000 + i * 1000);
    // The chat list is shown before the chat is opened.
    auto list = container.listen(
        chatListStreamProvider, [](const auto&, const auto&) {}, true);
    // The count of 12 has to be loaded before the chat opens, because opening sets it to zero in
    // the store.
    ASSERT_TRUE(spinUntil([&] { return container.read(chatListStreamProvider).hasValue(); }));
    auto model = open(QStringLiteral("dm:ann:me"));
    // Twelve unread messages give one receipt, not twelve.
    ASSERT_TRUE(spinUntil([&] { return receiptsSent() == 1; }));
    EXPECT_EQ(model->unreadAtOpen(), 12);
    // Rows count from the newest at 0, so the 12th from the end is row 11, which is m08, the first
    // unread one.
    EXPECT_EQ(model->messages()->unreadRow(), 11) << "above the 12th message from the end";
    // The store is already at zero while the model still reports 12: it keeps the count from the
    // moment of opening, and the divider needs it.
    EXPECT_EQ(kit.chat(QStringLiteral("dm:ann:me"))->unread, 0);

    // A message that arrives while the chat stays open is not marked read by the screen.
    kit.addMessage(QStringLiteral("m20"), QStringLiteral("dm:ann:me"), QStringLiteral("ann"), MessageStatus::delivered,
                   1'700'000'100'000);
    ASSERT_TRUE(spinUntil([&] { return model->messages()->count() == 21; }));
    // The checks below expect that nothing happened, so any read the arrival could have started
    // must get its chance to run first. The message was put straight into the store by the kit,
    // not through applyIncomingMessage().
    kit.store.settle();
    test::drainEvents();
    EXPECT_EQ(receiptsSent(), 1);
    EXPECT_EQ(kit.message(QStringLiteral("m20"))->status, MessageStatus::delivered);
    EXPECT_EQ(model->unreadAtOpen(), 12);
    EXPECT_EQ(model->messages()->unreadRow(), 11) << "still above the 12th message from the end";
}

TEST_F(ChatScreenModelTest, OpeningAChatWhoseDataIsLoadedBuildsTheListOnce) {
    kit.addChat(QStringLiteral("g1"), QStringLiteral("Группа"), std::nullopt, 0, ChatKind::group);
    for (int i = 0; i < 5; ++i)
        kit.addMessage(QStringLiteral("m%1").arg(i), QStringLiteral("g1"), QStringLiteral("ann"), MessageStatus::read,
                       1'700'000'000'000 + i * 1000);
    auto chats = container.listen(
        chatListStreamProvider, [](const auto&, const auto&) {}, true);
    auto contacts = container.listen(
        chatContactsProvider, [](const auto&, const auto&) {}, true);
    auto messages = container.listen(
        chatMessagesProvider(QStringLiteral("g1")), [](const auto&, const auto&) {}, true);
    // All three sources have their values before the model exists, so attach() finds everything
    // ready and has no reason to build the list in steps.
    ASSERT_TRUE(spinUntil([&] {
        return container.read(chatListStreamProvider).hasValue() && container.read(chatContactsProvider).hasValue() &&
               container.read(chatMessagesProvider(QStringLiteral("g1"))).hasValue();
    }));
    // Built by hand instead of through open(), because the spies must be connected before attach()
    // fills the list.
    ChatScreenModel model;
    model.setConversationUi(ui);
    QSignalSpy resets(model.messages(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(model.messages(), &QAbstractItemModel::dataChanged);
    model.setChatId(QStringLiteral("g1"));
    model.attach(container);
    // Read with no wait in between: the rows are there as soon as attach() returns.
    EXPECT_EQ(model.messages()->count(), 5);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(changes.count(), 0);
}

// A message that arrives in the chat the user is looking at is read at once; one that arrives while
// the window is in the background waits with its badge.
TEST_F(ChatScreenModelTest, AMessageArrivingInTheChatInFrontOfTheUserIsReadAtOnce) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"), 0);
    auto list = container.listen(
        chatListStreamProvider, [](const auto&, const auto&) {}, true);
    ASSERT_TRUE(spinUntil([&] { return container.read(chatListStreamProvider).hasValue(); }));
    auto model = open(QStringLiteral("dm:ann:me"));
    const int before = receiptsSent();
    // The chat's count as every commit leaves it: the message is stored read, never unread first.
    std::vector<qint64> counts;
    data::AppDatabase& db = kit.db();
    // Re-reads the chat's unread count when the chats table changes. A missing row gives -1, which
    // fails the zero check below instead of passing as an empty badge. The counts vector is
    // declared before the handle, so it outlives the callback that writes to it.
    const data::WatchHandle watch = db.watch<qint64>(
        {QStringLiteral("chats")},
        [&db](data::DbSession& s) {
            const auto rows = data::selectRows(s, db.chats, {db.chats.id().equals(QStringLiteral("dm:ann:me")), {}, 1});
            return rows.empty() ? qint64(-1) : rows.front().unread;
        },
        [&counts](const qint64& n) { counts.push_back(n); });
    // Waits for the first value, since the loop over the counts would pass on an empty vector.
    ASSERT_TRUE(spinUntil([&] { return !counts.empty(); }));

    // The message takes the repository's own path for incoming envelopes, unlike rows the kit adds
    // directly; this is the path on which it can be stored as read at once.
    awaitTask(
        kit.repo->applyIncomingMessage(test::envelopeOf(TextPayload{QStringLiteral("Ты тут?")}, QStringLiteral("in1"),
                                                        QStringLiteral("dm:ann:me"), QStringLiteral("ann"))));
    ASSERT_TRUE(spinUntil([&] {
        return kit.message(QStringLiteral("in1")) && kit.message(QStringLiteral("in1"))->status == MessageStatus::read;
    }));
    EXPECT_EQ(kit.chat(QStringLiteral("dm:ann:me"))->unread, 0);
    kit.store.settle();
    test::drainEvents();
    for (const qint64 n : counts) EXPECT_EQ(n, 0) << "the badge never showed it";
    // Only a rise is asked for, because the delivered receipt and the read receipt are counted
    // alike.
    EXPECT_GT(receiptsSent(), before) << "the read receipt went";
    EXPECT_EQ(model->messages()->unreadRow(), -1) << "nothing was unread when the chat opened";

    // The model holds this same UI object, so from here on it finds the chat open but not in front
    // of the user.
    ui->lookedAt = false;
    const int whileAway = receiptsSent();
    awaitTask(kit.repo->applyIncomingMessage(test::envelopeOf(TextPayload{QStringLiteral("Ау")}, QStringLiteral("in2"),
                                                              QStringLiteral("dm:ann:me"), QStringLiteral("ann"),
                                                              1'700'000'200'000)));
    ASSERT_TRUE(spinUntil([&] { return kit.chat(QStringLiteral("dm:ann:me"))->unread == 1; }));
    // Whatever the arrival set going (the list's re-run, a read it might start, that read's write)
    // has run once the store and the event loop are idle twice over.
    for (int round = 0; round < 2; ++round) {
        kit.store.settle();
        test::drainEvents();
    }
    EXPECT_EQ(kit.chat(QStringLiteral("dm:ann:me"))->unread, 1) << "the badge waits for the user";
    // A read receipt would have made it two.
    EXPECT_EQ(receiptsSent() - whileAway, 1) << "only the delivered receipt";
}

// A long chat opens at its newest page; the view's scroll to the oldest loaded row loads one page
// more, and a run of deliveries with the chat open reads the window only and moves it as one change.
TEST_F(ChatScreenModelTest, ALongChatIsReadAPageAtATime) {
    constexpr int kPage = MessageWindowSize::kPage;
    const QString chat = QStringLiteral("dm:ann:me");
    kit.addChat(chat, QStringLiteral("Анна"), QStringLiteral("ann"));
    // 250 messages, m000 to m249. With a page of 100 the first window holds m249 down to m150.
    kit.addMessages(QStringLiteral("m"), chat, QStringLiteral("ann"), 2 * kPage + 50);
    auto model = open(chat);
    MessageListModel& list = *model->messages();
    ASSERT_EQ(list.count(), kPage);
    EXPECT_EQ(list.messageAt(0)->id, QStringLiteral("m249")) << "the newest at the bottom";
    EXPECT_EQ(list.messageAt(kPage - 1)->id, QStringLiteral("m150"));

    // A run of deliveries: the window moves, the rows the user sees stay, nothing resets.
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    kit.addMessages(QStringLiteral("n"), chat, QStringLiteral("ann"), 30, 1'700'001'000'000);
    ASSERT_TRUE(spinUntil([&] { return list.messageAt(0)->id == QStringLiteral("n029"); }));
    EXPECT_EQ(list.count(), kPage);
    EXPECT_EQ(container.read(chatMessagesProvider(chat)).value().messages.size(), size_t(kPage))
        << "the query reads the window, not the chat";
    EXPECT_EQ(resets.count(), 0);
    // The oldest 30 rows leave from row 70 on, then 30 new ones come in at rows 0 to 29. Each is
    // one change, so a view can keep its scroll position, which a reset would lose.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 29);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), kPage - 30);
    // 30 new rows leave room for 70 of the old ones, m249 down to m180.
    EXPECT_EQ(list.messageAt(kPage - 1)->id, QStringLiteral("m180"));

    // Scrolling up to the oldest loaded row loads the page before it, above the rows shown.
    ASSERT_TRUE(list.hasOlder());
    list.loadOlder();
    list.loadOlder();  // asked once until the page is there
    // Had the second request been counted, the list would go on growing past 200 rows; the
    // settling below gives it time to do so before the count is checked again.
    ASSERT_TRUE(spinUntil([&] { return list.count() == 2 * kPage; }));
    kit.store.settle();
    test::drainEvents();
    EXPECT_EQ(list.count(), 2 * kPage);
    EXPECT_EQ(list.messageAt(0)->id, QStringLiteral("n029"));
    // 200 rows are the 30 new messages and 170 of the first run, m249 down to m080.
    EXPECT_EQ(list.messageAt(2 * kPage - 1)->id, QStringLiteral("m080"));
    EXPECT_EQ(resets.count(), 0);
    // Older rows are appended at the end of the list, so the rows already shown keep their
    // indexes.
    EXPECT_EQ(inserted.last()[1].toInt(), kPage);
    list.loadOlder();
    // The chat holds 250 + 30 = 280 messages, so the last page brings only 80.
    ASSERT_TRUE(spinUntil([&] { return list.count() == 2 * kPage + 80; }));
    EXPECT_EQ(list.messageAt(list.count() - 1)->id, QStringLiteral("m000"));
    EXPECT_FALSE(list.hasOlder()) << "the whole chat is loaded";

    // Back at the newest, the window goes back to one page.
    model->settleAtLatest();
    ASSERT_TRUE(spinUntil([&] { return list.count() == kPage; }));
    EXPECT_EQ(list.messageAt(0)->id, QStringLiteral("n029"));
    // Dropping the older rows makes them loadable again; otherwise scrolling up would stop at the
    // first page.
    EXPECT_TRUE(list.hasOlder());
}

// A jump to a message far above the loaded page loads the chat back to it and names its row; the
// unread divider of a chat opened with more unread than a page stands above the first unread one.
TEST_F(ChatScreenModelTest, AnOldMessageAndTheUnreadDividerAreLoadedWhenOutOfThePage) {
    constexpr int kPage = MessageWindowSize::kPage;
    const QString chat = QStringLiteral("dm:ann:me");
    // 150 unread against a page of 100, so the first unread message lies outside the rows loaded
    // at first.
    kit.addChat(chat, QStringLiteral("Анна"), QStringLiteral("ann"), 3 * kPage / 2);
    kit.addMessages(QStringLiteral("m"), chat, QStringLiteral("ann"), 4 * kPage);
    auto listed = container.listen(
        chatListStreamProvider, [](const auto&, const auto&) {}, true);
    ASSERT_TRUE(spinUntil([&] { return container.read(chatListStreamProvider).hasValue(); }));
    auto model = open(chat);
    MessageListModel& list = *model->messages();
    // Row 149 exists only after the window has grown, hence the wait. Of m000 to m399, row 149 is
    // m250, and the 150 messages from there to the newest are the unread ones.
    ASSERT_TRUE(spinUntil([&] { return list.unreadRow() == 3 * kPage / 2 - 1; }));
    EXPECT_EQ(list.messageAt(list.unreadRow())->id, QStringLiteral("m250"));

    QSignalSpy shown(model.get(), &ChatScreenModel::messageRowShown);
    model->showMessage(QStringLiteral("m007"));
    // The row is announced only once the chat is loaded back to the message, so the signal comes
    // later. The newest, m399, is row 0, which puts m007 at row 399 - 7 = 392.
    ASSERT_TRUE(spinUntil([&] { return shown.count() == 1; }));
    const int row = shown[0][0].toInt();
    ASSERT_NE(list.messageAt(row), nullptr);
    EXPECT_EQ(list.messageAt(row)->id, QStringLiteral("m007"));
    EXPECT_EQ(row, 4 * kPage - 1 - 7);

    // A loaded message is shown at once; one of another chat, never.
    model->showMessage(QStringLiteral("m390"));
    // No wait here: m390 is already loaded, so the signal is emitted within the call, with row 399
    // - 390 = 9.
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(shown[1][0].toInt(), 9);
    kit.addChat(QStringLiteral("dm:bob:me"), QStringLiteral("Боб"), QStringLiteral("bob"));
    kit.addMessage(QStringLiteral("b1"), QStringLiteral("dm:bob:me"), QStringLiteral("bob"), MessageStatus::read);
    // b1 does exist in the store, but in another chat, so finding the id is not enough to name a
    // row for it.
    model->showMessage(QStringLiteral("b1"));
    kit.store.settle();
    test::drainEvents();
    EXPECT_EQ(shown.count(), 2);
}

// Whether a row comes before the user's first message in the chat holds for the rows of a page
// too, where the user's messages lie above it.
TEST_F(ChatScreenModelTest, ThePageKnowsTheUsersOwnMessagesAboveIt) {
    constexpr int kPage = MessageWindowSize::kPage;
    struct Case {
        const char* name;
        bool ownFirst;  // the user wrote the chat's first message
        // The value expected from FirstMessageRole: true while the user has written nothing before
        // the row.
        bool firstMessage;
    };
    for (const Case c :
         {Case{"the user wrote above the page", true, false}, Case{"the user never wrote", false, true}}) {
        SCOPED_TRACE(c.name);
        // The bool is formatted as 1 or 0, giving the two cases separate chats, dm:1:me and
        // dm:0:me, in the one repository they share.
        const QString chat = QStringLiteral("dm:%1:me").arg(c.ownFirst);
        kit.addChat(chat, QStringLiteral("Анна"), QStringLiteral("ann"));
        if (c.ownFirst)
            kit.addMessage(QStringLiteral("own%1").arg(chat), chat, test::kMe, MessageStatus::read, 1'600'000'000'000);
        // Two pages of incoming messages push the user's own older message out of the single
        // loaded page, so the role can't be worked out from the loaded rows alone.
        kit.addMessages(QStringLiteral("%1-").arg(chat), chat, QStringLiteral("ann"), 2 * kPage);
        auto model = open(chat);
        MessageListModel& list = *model->messages();
        ASSERT_EQ(list.count(), kPage);
        // The newest and the oldest loaded row, since the answer has to hold across the whole
        // page.
        for (int row : {0, kPage - 1})
            EXPECT_EQ(list.data(list.index(row), MessageListModel::FirstMessageRole).toBool(), c.firstMessage);
    }
}

}  // namespace
}  // namespace orvel::chats
