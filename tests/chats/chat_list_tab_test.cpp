/*
 * Drives the chats tab with pointer and keyboard input and checks both what the window shows and
 * what the providers hold. A test seeds the world first and then calls show(), which attaches the
 * provider scope, loads the QML and waits until the model has rows. Gestures go through the
 * scene's pointer, while animations advance only when run() moves the fake motion clock, so a
 * swipe or dialog is followed by a run() before its result is looked up. Changes that arrive later
 * are polled with spinUntil.
 */
#include <gtest/gtest.h>

#include "ChatListScene.h"
#include "ChatListWorld.h"
#include "chats/listing/ChatVisibility.h"
#include "chats/listing/PinnedChats.h"
#include "support/FakeMotion.h"

namespace orvel::test {
namespace {

// The chats tab in a real window, inside a page stack and a snack host, over the chat-list world.
class ChatListTabTest : public ChatListScene {
protected:
    FakeMotion motion;
    // Held by pointer so that TearDown can destroy it at a chosen moment, after the scene's own
    // teardown and before the fixture's members go.
    std::unique_ptr<ChatListWorld> world = std::make_unique<ChatListWorld>();

    void TearDown() override {
        ChatListScene::TearDown();
        world.reset();
    }
    // Chats have to be seeded before this call, since the wait needs at least one row. The scope
    // is attached before the load because the QML looks up its providers while it is being
    // created.
    void show(QSize size = {400, 800}) {
        world->scope->attachTo(qml().rootContext());
        load("SnackHost { PageStackView { anchors.fill: parent; initialPage: Component { ChatListTab {} } } }", size);
        ASSERT_TRUE(spinUntil([&] { return tabModel() && !tabModel()->loading() && tabModel()->rowCount() > 0; }));
        settle();
    }
    // Gives null until the tab exists, which is what lets show() poll it from the first moment of
    // loading.
    chats::ChatListModel* tabModel() {
        QQuickItem* tab = item("chatListTab");
        return tab ? qobject_cast<chats::ChatListModel*>(tab->property("model").value<QObject*>()) : nullptr;
    }
    QQuickItem* list() { return item("chat-list"); }
    void run(qint64 ms) {
        motion.run(ms);
        settle();
    }
    // The notice once it shows (empty when none comes).
    QString snack() {
        const auto shown = [&] {
            QQuickItem* notice = item("snackNotice");
            QQuickItem* text = item("snackText");
            return notice && notice->isVisible() && text ? text->property("text").toString() : QString();
        };
        spinUntil([&] {
            run(16);  // the notice fades in on the test's motion clock
            return !shown().isEmpty();
        });
        // Read again after the wait, so a notice that never came yields an empty string and the
        // caller's comparison fails with a readable message.
        return shown();
    }
    // Drags a row far enough left to open its end-side tiles.
    void openTrailing(const char* rowKey) {
        QQuickItem* row = visible(rowKey);
        ASSERT_NE(row, nullptr) << rowKey;
        // Starts at 80% of the width to leave room for the whole movement: in a row 400 wide the
        // pointer goes from x = 320 to x = 190 and stays inside the row.
        const QPointF from = row->mapToScene(QPointF(row->width() * 0.8, row->height() / 2));
        pointer->drag(from, from - QPointF(130, 0), 600, 125, 60);
        run(1000);
    }
    // Each chat is one second older than the one before it, so the index is also the expected
    // order: dm:0 is the newest and dm:(n-1) the oldest. The third field cycles through 0, 1 and
    // 2, which mixes rows with and without a count.
    std::vector<ChatListWorld::Seed> people(int n) {
        std::vector<ChatListWorld::Seed> out;
        for (int i = 0; i < n; ++i)
            out.push_back({QStringLiteral("dm:%1").arg(i), QStringLiteral("Человек %1").arg(i), i % 3,
                           data::ChatKind::personal, QStringLiteral("p%1").arg(i), std::nullopt,
                           1'700'000'400'000 - i * 1000});
        return out;
    }
};

TEST_F(ChatListTabTest, AThousandChatsScrollWithoutDatabaseWork) {
    world->seed(people(1000));
    show();
    ASSERT_EQ(tabModel()->rowCount(), 1001);
    // Counting starts after show(), so the queries that filled the list are not included.
    const auto statements = world->countStatements();
    QQuickItem* view = list();
    const double end = view->property("contentHeight").toDouble() - view->height();
    // Guards the test itself: with a short list the loop below would scroll past almost nothing
    // and the zero count would prove little.
    ASSERT_GT(end, 50'000);
    for (double y = 0; y < end; y += 700) {
        view->setProperty("contentY", y);
        settle();
    }
    // The loop stops before the end unless the height divides evenly, so the last position is set
    // by hand to bring dm:999 into view.
    view->setProperty("contentY", end);
    settle();
    EXPECT_TRUE(visible("tile-dm:999"));
    EXPECT_EQ(statements->load(), 0) << "rows read only the list the stream already delivered";
}

TEST_F(ChatListTabTest, SwipeToArchiveShowsTheNoticeAndTheArchiveRow) {
    world->seed(people(3));
    show();
    openTrailing("dm:1");
    QQuickItem* archive = visible("swipe-archive");
    ASSERT_NE(archive, nullptr);
    pointer->click(centre(archive));
    run(300);
    EXPECT_EQ(snack(), QStringLiteral("Чат в архиве — внизу списка"));
    EXPECT_TRUE(world->container->read(chats::chatVisibilityProvider).isArchived(QStringLiteral("dm:1")));
    // The archive row appears only once the archived chat has come back through the list, so it is
    // polled. Inside the archive the same chat has the key prefix "a-".
    ASSERT_TRUE(spinUntil([&] { return visible("archive-row") != nullptr; }));
    pointer->click(centre(visible("archive-row")));
    ASSERT_TRUE(spinUntil([&] { return visible("a-dm:1") != nullptr; }));
}

TEST_F(ChatListTabTest, DeletingAsksFirst) {
    world->seed(people(3));
    show();
    openTrailing("dm:2");
    pointer->click(centre(visible("swipe-delete")));
    run(500);
    ASSERT_NE(visible("delete-chat-dialog"), nullptr);
    EXPECT_EQ(item("delete-title")->property("text").toString(), QStringLiteral("Удалить чат «Человек 2»?"));
    pointer->click(centre(visible("delete-no")));
    run(500);
    EXPECT_FALSE(world->container->read(chats::chatVisibilityProvider).deletedAt(QStringLiteral("dm:2")));
    EXPECT_TRUE(visible("dm:2"));

    // The swipe is repeated from the start, which also shows that declining left the row usable.
    openTrailing("dm:2");
    pointer->click(centre(visible("swipe-delete")));
    run(500);
    pointer->click(centre(visible("delete-yes")));
    run(500);
    // The provider records the deletion first and the row leaves the list afterwards, hence two
    // separate waits.
    ASSERT_TRUE(spinUntil([&] {
        return world->container->read(chats::chatVisibilityProvider).deletedAt(QStringLiteral("dm:2")).has_value();
    }));
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return visible("dm:2") == nullptr;
    }));
    // The deletion must also reach the settings store, not just the provider's state.
    EXPECT_FALSE(world->settings.store->deletedChats().isEmpty());
}

TEST_F(ChatListTabTest, AssistantRowSwipesOnlyToMarkRead) {
    world->seed({{"orvel", "Orvel", 3, data::ChatKind::assistant}});
    show();
    QQuickItem* row = visible("orvel");
    ASSERT_NE(row, nullptr);
    // The opposite drag: from 20% of the width to the right, x = 80 to x = 210 in a row 400 wide,
    // which opens the start-side tiles.
    const QPointF from = row->mapToScene(QPointF(row->width() * 0.2, row->height() / 2));
    pointer->drag(from, from + QPointF(130, 0), 600, 125, 60);
    run(1000);
    EXPECT_NE(visible("swipe-read"), nullptr);
    EXPECT_EQ(visible("swipe-pin"), nullptr);
    openTrailing("orvel");
    EXPECT_EQ(visible("swipe-delete"), nullptr);
    EXPECT_EQ(visible("swipe-archive"), nullptr);
}

TEST_F(ChatListTabTest, LongPressMenuPinsAndTheSixthIsRefused) {
    world->seed(people(6));
    // Fills the limit through the provider, before the window exists. Each round replaces the
    // whole list with a longer copy, ending with dm:0 to dm:4, so dm:5 is the sixth.
    for (int i = 0; i < 5; ++i)
        world->container->notifier(chats::pinnedChatsProvider)
            .setState(world->container->read(chats::pinnedChatsProvider) + QStringList{QStringLiteral("dm:%1").arg(i)});
    show();
    QQuickItem* tile = visible("tile-dm:5");
    ASSERT_NE(tile, nullptr);
    // Pressed and released separately, because a click would end before the long press is
    // recognised.
    pointer->press(centre(tile));
    ASSERT_TRUE(spinUntil([&] { return item("chat-row-menu") != nullptr; })) << "held until the menu opens";
    pointer->release(centre(tile));
    run(600);
    ASSERT_NE(visible("chat-row-menu"), nullptr);
    pointer->click(centre(visible("pin")));
    run(600);
    EXPECT_EQ(visible("chat-row-menu"), nullptr) << "the sheet closes first";
    EXPECT_EQ(snack(), QStringLiteral("Закрепить можно до 5 чатов"));
    EXPECT_EQ(world->container->read(chats::pinnedChatsProvider).size(), 5);
}

TEST_F(ChatListTabTest, SearchButtonOpensTheFieldAndASecondTapClearsTheFilter) {
    world->seed(people(3));
    show();
    pointer->click(centre(visible("header-search")));
    settle();
    QQuickItem* field = visible("chats-search");
    ASSERT_NE(field, nullptr);
    // Keys go to the window and not to the field, so this also proves that opening the search gave
    // the field the focus. No seeded title contains these letters.
    for (char c : {'z', 'z', 'z'}) QTest::keyClick(window.get(), c);
    settle();
    ASSERT_TRUE(spinUntil([&] { return visible("empty-hint") != nullptr; }));
    EXPECT_EQ(visible("empty-hint")->property("text").toString(), QStringLiteral("Ничего не нашли."));
    // Closing the field has to drop its filter too, otherwise the list would stay empty with no
    // visible reason.
    pointer->click(centre(visible("header-search")));
    settle();
    EXPECT_EQ(visible("chats-search"), nullptr);
    EXPECT_TRUE(spinUntil([&] { return visible("dm:0") != nullptr; }));
}

TEST_F(ChatListTabTest, AskOrvelSaysSoUntilTheAssistantsChatExists) {
    world->seed(people(1));
    show();
    pointer->click(centre(visible("header-orvel")));
    settle();
    EXPECT_TRUE(spinUntil([&] {
        QQuickItem* text = visible("snackText");
        return text && text->property("text").toString() == QStringLiteral("«Спросить Орвел» — в следующей версии");
    }));
}

TEST_F(ChatListTabTest, AskOrvelNeedsRoom) {
    world->seed(people(1));
    // Narrower than the default 400: the assistant's button gives way and the search button stays.
    show({340, 700});
    EXPECT_EQ(visible("header-orvel"), nullptr);
    EXPECT_NE(visible("header-search"), nullptr);
}

}  // namespace
}  // namespace orvel::test
