#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ChatListWorld.h"
#include "RepositoryKit.h"
#include "chats/list/ChatListActions.h"
#include "chats/list/ChatListState.h"
#include "chats/listing/ChatVisibility.h"
#include "chats/listing/PinnedChats.h"
#include "design/kit/forms/RefreshModel.h"

namespace orvel::test {

using data::AppDatabase;
using data::ChatKind;
using data::ChatsCompanion;
using data::DbDateTime;
using data::updateRows;

namespace {

class ChatListModelTest : public ::testing::Test {
protected:
    explicit ChatListModelTest(const QJsonObject& settingsJson = {}) : world(settingsJson) {}
    void SetUp() override {
        world.seed(
            {{"dm:anna", "Анна Петрова", 2, ChatKind::personal, QStringLiteral("anna"),
              QStringLiteral("Ждёт ответа: Во сколько?"), 1'700'000'400'000},
             {"dm:boris", "Борис", 0, ChatKind::personal, QStringLiteral("boris"), std::nullopt, 1'700'000'300'000},
             {"w:shop", "Мастерская", 1, ChatKind::work, std::nullopt, std::nullopt, 1'700'000'200'000},
             {"dm:vera", "Вера", 0, ChatKind::personal, QStringLiteral("vera"), std::nullopt, 1'700'000'100'000},
             {"dm:gleb", "Глеб", 0, ChatKind::personal, QStringLiteral("gleb"), std::nullopt, 1'700'000'050'000},
             {"dm:dina", "Дина", 0, ChatKind::personal, QStringLiteral("dina"), std::nullopt, 1'700'000'040'000},
             {"dm:egor", "Егор", 0, ChatKind::personal, QStringLiteral("egor"), std::nullopt, 1'700'000'030'000}});
        model.attach(*world.container);
        ASSERT_TRUE(waitForList(model));
    }
    QStringList keys() {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << model.data(model.index(i), chats::ChatListModel::KeyRole).toString();
        return out;
    }
    QString lastKey() {
        const QStringList all = keys();
        return all.isEmpty() ? QString() : all.back();
    }
    QVariant role(const QString& key, int role) {
        for (int i = 0; i < model.rowCount(); ++i)
            if (model.data(model.index(i), chats::ChatListModel::KeyRole).toString() == key)
                return model.data(model.index(i), role);
        return {};
    }

    ChatListWorld world;
    chats::ChatListModel model;
};

TEST_F(ChatListModelTest, ListsTheStoredChatsAfterTheAssistantWithTheAwaitingCard) {
    EXPECT_EQ(keys(), (QStringList{"awaiting-reply", "orvel", "dm:anna", "dm:boris", "w:shop", "dm:vera", "dm:gleb",
                                   "dm:dina", "dm:egor"}));
    EXPECT_EQ(model.awaitingCount(), 1);
    EXPECT_EQ(model.awaitingSummary(), QStringLiteral("Анна — во сколько?"));
    EXPECT_EQ(role("dm:anna", chats::ChatListModel::PreviewTextRole).toString(), QString())
        << "a hint replaces the preview";
    EXPECT_EQ(role("dm:boris", chats::ChatListModel::PreviewTextRole).toString(), QStringLiteral("последнее от Борис"));
    EXPECT_TRUE(role("w:shop", chats::ChatListModel::AvatarSquareRole).toBool());
    EXPECT_EQ(role("orvel", chats::ChatListModel::AvatarIdRole).toString(), QStringLiteral("orvel"));
    EXPECT_FALSE(role("orvel", chats::ChatListModel::DividerRole).toBool());
    EXPECT_TRUE(role("dm:anna", chats::ChatListModel::DividerRole).toBool());
    const QVariantList folders = model.folders();
    EXPECT_EQ(folders[0].toMap()[QStringLiteral("count")].toInt(), 2);
    EXPECT_EQ(folders[2].toMap()[QStringLiteral("count")].toInt(), 1);
}

TEST_F(ChatListModelTest, SearchByHintTextFindsNothing) {
    model.toggleSearch();
    EXPECT_TRUE(model.searchOpen());
    model.setSearchText(QStringLiteral("во сколько"));
    EXPECT_EQ(keys(), QStringList{"chats-empty"});
    EXPECT_EQ(role("chats-empty", chats::ChatListModel::TextRole).toString(), QStringLiteral("Ничего не нашли."));
    model.setSearchText(QStringLiteral("  последнее от МАСТ"));
    EXPECT_EQ(keys(), QStringList{"w:shop"});
    model.toggleSearch();  // closing clears the filter at once
    EXPECT_FALSE(model.searchOpen());
    EXPECT_EQ(keys().size(), 9);
}

TEST_F(ChatListModelTest, SixthPinIsRefusedAndPinsKeepTheirOrder) {
    for (const char* id : {"dm:boris", "dm:vera", "dm:gleb", "dm:dina", "w:shop"})
        EXPECT_EQ(model.runSwipeAction(QString::fromLatin1(id), QStringLiteral("pin")), QString());
    EXPECT_EQ(model.runSwipeAction(QStringLiteral("dm:egor"), QStringLiteral("pin")),
              QStringLiteral("Закрепить можно до 5 чатов"));
    EXPECT_EQ(model.runMenuRow(QStringLiteral("dm:egor"), QStringLiteral("pin")),
              QStringLiteral("Закрепить можно до 5 чатов"));
    const QStringList pinned{"dm:boris", "dm:vera", "dm:gleb", "dm:dina", "w:shop"};
    EXPECT_EQ(world.container->read(chats::pinnedChatsProvider), pinned);
    EXPECT_FALSE(chats::pinChat(*world.container, QStringLiteral("orvel")));
    ASSERT_TRUE(spinUntil([&] { return keys().mid(2, 5) == pinned; })) << keys().join(u',').toStdString();
    EXPECT_TRUE(role("dm:vera", chats::ChatListModel::PinnedRole).toBool());
    EXPECT_TRUE(spinUntil([&] { return world.settings.store->pinnedChats() == pinned; }));

    // "Выше" on the second swaps it with the first; the list follows at once.
    EXPECT_EQ(model.runMenuRow(QStringLiteral("dm:vera"), QStringLiteral("pin-up")), QString());
    EXPECT_EQ(world.container->read(chats::pinnedChatsProvider).mid(0, 2), (QStringList{"dm:vera", "dm:boris"}));
    ASSERT_TRUE(spinUntil([&] { return keys().mid(2, 2) == QStringList({"dm:vera", "dm:boris"}); }));
    EXPECT_FALSE(chats::movePinnedChat(*world.container, QStringLiteral("dm:vera"), -1));
    EXPECT_FALSE(chats::movePinnedChat(*world.container, QStringLiteral("w:shop"), +1));
    EXPECT_FALSE(chats::movePinnedChat(*world.container, QStringLiteral("dm:egor"), +1));
    EXPECT_TRUE(chats::unpinChat(*world.container, QStringLiteral("dm:gleb")));
    EXPECT_FALSE(chats::unpinChat(*world.container, QStringLiteral("dm:gleb")));
}

TEST_F(ChatListModelTest, ArchivedPinnedChatShowsInTheArchiveNotAtTheTop) {
    EXPECT_EQ(model.runSwipeAction(QStringLiteral("dm:vera"), QStringLiteral("pin")), QString());
    EXPECT_EQ(model.runSwipeAction(QStringLiteral("dm:vera"), QStringLiteral("archive")),
              QStringLiteral("Чат в архиве — внизу списка"));
    ASSERT_TRUE(spinUntil([&] { return !keys().contains(QStringLiteral("dm:vera")); }));
    EXPECT_EQ(world.container->read(chats::pinnedChatsProvider), QStringList{"dm:vera"}) << "archiving keeps the pin";
    EXPECT_EQ(lastKey(), QStringLiteral("archive-row"));
    EXPECT_EQ(role("archive-row", chats::ChatListModel::TextRole).toString(), QStringLiteral("1 чат"));
    model.toggleArchive();
    EXPECT_EQ(lastKey(), QStringLiteral("a-dm:vera"));
    EXPECT_TRUE(role("a-dm:vera", chats::ChatListModel::ArchivedRole).toBool());
    EXPECT_TRUE(role("a-dm:vera", chats::ChatListModel::PinnedRole).toBool());
    const QVariantMap actions = model.swipeActions(QStringLiteral("dm:vera"), true);
    EXPECT_EQ(actions[QStringLiteral("trailing")].toList().front().toMap()[QStringLiteral("id")].toString(),
              QStringLiteral("unarchive"));
    EXPECT_TRUE(spinUntil([&] { return world.settings.store->archivedChats() == QStringList{"dm:vera"}; }));

    EXPECT_EQ(model.runSwipeAction(QStringLiteral("dm:vera"), QStringLiteral("unarchive")), QString()) << "no notice";
    EXPECT_EQ(keys().mid(2, 1), QStringList{"dm:vera"}) << "back at its pinned place";
    EXPECT_FALSE(keys().contains(QStringLiteral("archive-row")));
    EXPECT_FALSE(chats::setChatArchived(*world.container, QStringLiteral("orvel"), true));
}

TEST_F(ChatListModelTest, MarkReadWorksOnlyWithUnreadMessagesAndReachesTheDatabase) {
    EXPECT_TRUE(model.swipeActions(QStringLiteral("dm:boris"), false)[QStringLiteral("leading")].toList().size() == 1);
    const QVariantList leading =
        model.swipeActions(QStringLiteral("dm:anna"), false)[QStringLiteral("leading")].toList();
    ASSERT_EQ(leading.size(), 2);
    EXPECT_EQ(leading[1].toMap()[QStringLiteral("id")].toString(), QStringLiteral("read"));
    model.runSwipeAction(QStringLiteral("dm:anna"), QStringLiteral("read"));
    EXPECT_TRUE(spinUntil([&] { return world.unreadOf(QStringLiteral("dm:anna")) == 0; }));
    EXPECT_TRUE(spinUntil([&] { return role("dm:anna", chats::ChatListModel::UnreadRole).toDouble() == 0; }));
    world.settle();
    EXPECT_FALSE(keys().contains(QStringLiteral("awaiting-reply")));
}

TEST_F(ChatListModelTest, ANewMessageMovesOneRowAndKeepsTheRest) {
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    world.time.advance(1000);
    AppDatabase& d = world.repo->database();
    awaitTask(d.run([&d, at = world.time.now()](data::DbSession& s) {
        ChatsCompanion change;
        change.lastAt = std::optional<DbDateTime>(DbDateTime::fromQDateTime(at));
        change.lastText = QStringLiteral("новое");
        change.unread = qint64(1);
        updateRows(s, d.chats, change, d.chats.id().equals(QStringLiteral("dm:dina")));
    }));
    ASSERT_TRUE(spinUntil([&] { return keys().mid(2, 1) == QStringList{"dm:dina"}; }));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(role("dm:dina", chats::ChatListModel::PreviewTextRole).toString(), QStringLiteral("новое"));
}

class ChatListVisibilityTest : public ChatListModelTest {
protected:
    ChatListVisibilityTest()
        : ChatListModelTest(
              QJsonObject{{"deleted_chats", QJsonArray{"dm:boris|1700000300000", "dm:vera|1700000000000"}}}) {}
};

TEST_F(ChatListVisibilityTest, DeletedChatsStayHiddenUntilANewerMessage) {
    EXPECT_FALSE(keys().contains(QStringLiteral("dm:boris"))) << "its last message is not newer than the deletion";
    EXPECT_TRUE(keys().contains(QStringLiteral("dm:vera"))) << "a message arrived after the deletion";
}

// A pull waits for the outbox flush, but never longer than 8 s of the injected timers.
TEST(ChatListRefreshTest, PullEndsWithTheFlushOrAfterEightSeconds) {
    auto transport = std::make_shared<FakeTransport>();
    ChatListWorld world({}, false, transport);
    world.seed({{"dm:anna", "Анна", 0, ChatKind::personal, QStringLiteral("anna")}});
    chats::ChatListModel model;
    model.attach(*world.container);
    ASSERT_TRUE(waitForList(model));
    design::RefreshModel refresh;
    model.bindRefresh(&refresh);

    // Nothing waits: the pull ends with the flush.
    refresh.trigger();
    ASSERT_TRUE(spinUntil([&] { return !refresh.refreshing(); }));

    // The peer's relay does not answer: the send is held and the pull gives up at 8 s. (The first
    // try fails offline; while the transport is down no wake-up flushes the due row.)
    transport->mode = FakeTransport::Mode::offline;
    transport->available = false;
    (void)awaitTask(world.repo->sendTextMessage(QStringLiteral("dm:anna"), QStringLiteral("привет")));
    awaitTask(world.repo->outboxIdle());  // the send answers first; its try ends before the clock moves
    world.time.advance(600'000);
    transport->available = true;
    transport->mode = FakeTransport::Mode::hold;
    refresh.trigger();
    ASSERT_TRUE(spinUntil([&] { return transport->heldCount() == 1; }));
    EXPECT_TRUE(refresh.refreshing());
    world.time.advance(7'999);
    QCoreApplication::processEvents();
    EXPECT_TRUE(refresh.refreshing());
    world.time.advance(1);
    EXPECT_TRUE(spinUntil([&] { return !refresh.refreshing(); }));
    transport->release();
}

}  // namespace
}  // namespace orvel::test
