/*
 * Checks the set of blocked users and the actions that change it, mostly against a test backend
 * and once without a server. A test picks the server's answer by setting a route, runs an action
 * to its end, then compares the set, the recorded requests and the notices on a scripted screen.
 * The first read of the set starts loading the server's list in the background, so tests either
 * hold that answer back or wait until it has been handled.
 */
#include <gtest/gtest.h>

#include "ChatTestSupport.h"
#include "ChatsBackendKit.h"
#include "chats/blocking/BlockActions.h"
#include "chats/blocking/BlockedUsers.h"
#include "support/AwaitTask.h"
#include "support/BackendBarrier.h"

namespace orvel::chats {
namespace {

using test::awaitTask;
using test::TestJson;
using test::TestResponse;

// A screen that answers the dialog as told and records its notices.
class FakeBlockScreen : public BlockScreen {
public:
    bool isShown() const override { return shown; }
    // With closeWhileAsking the screen is already gone when the answer arrives, so a caller that
    // looked at isShown() only before asking would act for a closed screen.
    QCoro::Task<std::optional<bool>> confirmBlock(ConfirmBlockDialog dialog) override {
        dialogs.append(dialog.title);
        if (closeWhileAsking) shown = false;
        co_return answer;
    }
    void showSnack(const QString& text) override { snacks.append(text); }

    // True confirms, false cancels, and an empty value means the dialog was dismissed without a
    // choice.
    std::optional<bool> answer = true;
    bool shown = true;
    bool closeWhileAsking = false;
    QStringList dialogs;
    QStringList snacks;
};

class BlockingTest : public ::testing::Test {
protected:
    // The starting point is a server that has no blocks and accepts every change. The routes are
    // set before signIn, so no request can come ahead of them.
    BlockingTest() : container(kit.overrides()) {
        http().route("GET", "/msg/v1/blocks", TestResponse::json(200, {{"items", TestJson::array()}}));
        http().route("PUT", "/msg/v1/blocks/*", TestResponse::json(200, TestJson::object()));
        http().route("DELETE", "/msg/v1/blocks/*", TestResponse::text(204, ""));
        test::signIn(container, "me");
    }
    test::TestHttpsServer& http() { return kit.backend.http(); }
    // The first read also builds the holder and so starts the load, which is why some tests call
    // this and ignore the result.
    QSet<QString> blocked() { return container.read(blockedUsersProvider); }
    // Builds the holder and lets its first load finish.
    void loadSettled() {
        blocked();
        // Seeing the request is not enough, because its answer may still be on the way; the
        // barrier waits for that part.
        EXPECT_TRUE(test::spinUntil([&] { return !http().requestsTo("/msg/v1/blocks").isEmpty(); }));
        barrier();
    }
    // What the messages client sent before has reached the backend, and what it answered is handled.
    void barrier() { test::passBackendBarrier(*container.read(data::messagesApiClientProvider)); }

    // Declared before the container, so the backend outlives the clients that the container holds.
    test::ChatsBackendKit kit;
    ProviderContainer container;
    std::shared_ptr<FakeBlockScreen> screen = std::make_shared<FakeBlockScreen>();
};

TEST_F(BlockingTest, ServerListMergesInWithoutDroppingBlocksMadeMeanwhile) {
    // Of the four entries only the strings count: 5 and null are skipped, leaving u1 and u2. With
    // u3, blocked below, the set reaches three. holdHead keeps the answer back until
    // releaseHeld().
    TestResponse held = TestResponse::json(200, {{"items", {"u1", 5, "u2", nullptr}}});
    held.holdHead = true;
    http().route("GET", "/msg/v1/blocks", held);
    EXPECT_TRUE(blocked().isEmpty()) << "empty until the list arrives";
    ASSERT_TRUE(test::spinUntil([&] { return http().requestsTo("/msg/v1/blocks").size() == 1; }));

    // This block completes while the list is still held. The list does not contain u3, so
    // replacing the set with it instead of merging would lose the block.
    awaitTask(container.notifier(blockedUsersProvider).block(QStringLiteral("u3")));
    EXPECT_EQ(blocked(), QSet<QString>{QStringLiteral("u3")});
    http().releaseHeld();
    ASSERT_TRUE(test::spinUntil([&] { return blocked().size() == 3; }));
    EXPECT_EQ(blocked(), (QSet<QString>{QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u3")}));
    EXPECT_EQ(http().requestsTo("/msg/v1/blocks/u3").first().method, "PUT");
    EXPECT_TRUE(http().requestsTo("/msg/v1/blocks/u3").first().body.isEmpty());
}

TEST_F(BlockingTest, UnusableListsAndFailedLoadsLeaveTheSetAlone) {
    // In turn: items that is not an array, no items at all, an error status, and a body that is
    // not JSON.
    for (TestResponse answer : {TestResponse::json(200, {{"items", "u1"}}), TestResponse::json(200, TestJson::object()),
                                TestResponse::json(503, {{"error", "down"}}), TestResponse::text(200, "<html>")}) {
        // Without this, a request recorded in the previous round would end the wait in
        // loadSettled() at once.
        http().clearRequests();
        http().route("GET", "/msg/v1/blocks", answer);
        test::signIn(container, "me", "d2");  // a new messages client: the holder rebuilds and reloads
        awaitTask(container.notifier(blockedUsersProvider).block(QStringLiteral("kept")));
        loadSettled();
        EXPECT_EQ(blocked(), QSet<QString>{QStringLiteral("kept")});
        // Going back to d1 makes d2 a change of identity again in the next round.
        test::signIn(container, "me", "d1");
    }
}

TEST_F(BlockingTest, ANewMessagesClientStartsFromAnEmptySetAndDropsTheOldList) {
    TestResponse held = TestResponse::json(200, {{"items", {"old"}}});
    held.holdHead = true;
    http().route("GET", "/msg/v1/blocks", held);
    blocked();
    ASSERT_TRUE(test::spinUntil([&] { return http().requestsTo("/msg/v1/blocks").size() == 1; }));
    http().route("GET", "/msg/v1/blocks", TestResponse::json(200, {{"items", {"new"}}}));
    // The user changes while the first request is still open, so the answer released next belongs
    // to a client that is no longer current.
    test::signIn(container, "other");
    http().releaseHeld();
    ASSERT_TRUE(test::spinUntil([&] { return blocked().contains(QStringLiteral("new")); }));
    // The wait above ends as soon as "new" is present; the barrier lets outstanding traffic pass
    // before the whole set is compared.
    barrier();
    EXPECT_EQ(blocked(), QSet<QString>{QStringLiteral("new")}) << "the first client's answer is dropped";
}

TEST_F(BlockingTest, BlockUserConfirmsThenBlocks) {
    // The list request is finished before the cases start, so after clearRequests() only a PUT can
    // be counted.
    loadSettled();
    // A failed PUT brings a notice, but an id that cannot be a path segment ends without a request
    // and without a notice, even when the user confirmed.
    const struct {
        const char* name;
        std::optional<bool> answer;
        bool closeWhileAsking;
        int putStatus;
        const char* userId;
        bool result;
        const char* snack;  // nullptr: none
    } cases[] = {
        {"confirmed", true, false, 200, "u-7", true, "Заблокирован."},
        {"cancelled", false, false, 200, "u-8", false, nullptr},
        {"dismissed", std::nullopt, false, 200, "u-9", false, nullptr},
        {"screen left during the dialog", true, true, 200, "u-10", false, nullptr},
        {"server down", true, false, 503, "u-11", false,
         "Не получилось заблокировать — нет связи. Попробуйте ещё раз."},
        {"id that is not a path segment", true, false, 200, "../admin", false, nullptr},
        {"empty id", true, false, 200, "", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http().clearRequests();
        http().route("PUT", "/msg/v1/blocks/*", TestResponse::json(c.putStatus, TestJson::object()));
        // A new screen for each case hides the fixture's one, so dialogs and notices do not carry
        // over.
        auto screen = std::make_shared<FakeBlockScreen>();
        screen->answer = c.answer;
        screen->closeWhileAsking = c.closeWhileAsking;
        const QString id = QString::fromUtf8(c.userId);
        EXPECT_EQ(awaitTask(blockUser(container, screen, QStringLiteral("Аня"), id)), c.result);
        // The question appears in every case, so an unusable id does not stop the dialog; it
        // matters only after the answer.
        EXPECT_EQ(screen->dialogs, QStringList{QStringLiteral("Заблокировать Аня?")});
        EXPECT_EQ(screen->snacks, c.snack ? QStringList{QString::fromUtf8(c.snack)} : QStringList{});
        EXPECT_EQ(blocked().contains(id), c.result);
        // Works out when a request is due: confirmed, screen still open, usable id. In this table
        // the usable ids are those starting with u-. For u-11 the request goes out and fails, so
        // one is counted although the result is false.
        const bool asked = c.answer == true && !c.closeWhileAsking && id.startsWith(u"u-");
        EXPECT_EQ(http().requests().size(), asked ? 1 : 0);
    }
}

TEST_F(BlockingTest, UnblockRemovesSilentlyOrKeepsTheBlockWithANotice) {
    loadSettled();
    // Blocking through the holder instead of blockUser leaves the screen without a notice, so the
    // one checked below can only come from unblocking.
    awaitTask(container.notifier(blockedUsersProvider).block(QStringLiteral("u1")));
    http().route("DELETE", "/msg/v1/blocks/*", TestResponse::json(500, TestJson::object()));
    awaitTask(unblockUser(container, screen, QStringLiteral("u1")));
    EXPECT_EQ(screen->snacks, QStringList{QStringLiteral("Не получилось разблокировать — нет связи.")});
    EXPECT_TRUE(blocked().contains(QStringLiteral("u1")));

    // Cleared so that the check for silence covers the second attempt alone.
    screen->snacks.clear();
    http().route("DELETE", "/msg/v1/blocks/*", TestResponse::text(204, ""));
    awaitTask(unblockUser(container, screen, QStringLiteral("u1")));
    EXPECT_TRUE(screen->snacks.isEmpty());
    EXPECT_FALSE(blocked().contains(QStringLiteral("u1")));
    // The last of three requests to this path, after the PUT and the refused DELETE.
    EXPECT_EQ(http().requestsTo("/msg/v1/blocks/u1").last().method, "DELETE");
}

TEST(Blocking, DemoModeChangesOnlyTheLocalSet) {
    // A default ServerConfig selects demo mode. There is no backend here and nobody is signed in,
    // so both actions must succeed without any server answer.
    ProviderContainer container({data::serverConfigProvider.overrideWithValue(data::ServerConfig{})});
    auto screen = std::make_shared<FakeBlockScreen>();
    // An empty name gives a general title instead of one with a gap where the name would be.
    EXPECT_TRUE(awaitTask(blockUser(container, screen, QString(), QStringLiteral("u1"))));
    EXPECT_EQ(screen->dialogs, QStringList{QStringLiteral("Заблокировать собеседника?")});
    EXPECT_TRUE(container.read(blockedUsersProvider).contains(QStringLiteral("u1")));
    awaitTask(unblockUser(container, screen, QStringLiteral("u1")));
    EXPECT_TRUE(container.read(blockedUsersProvider).isEmpty());
}

TEST(Blocking, ConfirmationTextsInBothLanguages) {
    const ConfirmBlockDialog ru = confirmBlockDialog(QStringLiteral("Аня"));
    EXPECT_EQ(ru.title, QStringLiteral("Заблокировать Аня?"));
    EXPECT_EQ(ru.cancelLabel, QStringLiteral("Отмена"));
    EXPECT_EQ(ru.confirmLabel, QStringLiteral("Заблокировать"));
    // The banner test finds and taps the confirm button under this same name.
    EXPECT_EQ(ru.confirmKey, QStringLiteral("confirm-block"));
    // The Russian checks have to stay above this line, because the scope switches the texts to
    // English from here on.
    test::LanguageScope english(AppStrings::english());
    const ConfirmBlockDialog en = confirmBlockDialog(QString());
    EXPECT_EQ(en.title, QStringLiteral("Block this person?"));
    EXPECT_EQ(en.text,
              QStringLiteral("Their messages and calls won't reach you, and they won't be told. You can unblock "
                             "them in this chat."));
    EXPECT_EQ(confirmBlockDialog(QStringLiteral("Ann")).title, QStringLiteral("Block Ann?"));
    EXPECT_EQ(en.confirmLabel, QStringLiteral("Block"));
}

}  // namespace
}  // namespace orvel::chats
