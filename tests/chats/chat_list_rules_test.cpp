#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "chats/list/ChatListModel.h"

#include "chats/list/ChatListActions.h"
#include "chats/list/ChatListView.h"
#include "chats/listing/ChatListOrder.h"

namespace orvel::chats {

using data::ChatKind;
using data::ChatSummary;
using data::DbDateTime;

namespace {

const QDateTime kDeletedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

ChatSummary chat(QString id, ChatKind kind = ChatKind::personal, std::optional<qint64> lastMs = 1'700'000'000'000) {
    ChatSummary c;
    c.id = id;
    c.title = id;
    c.kind = kind;
    if (lastMs) c.lastAt = DbDateTime::fromMillis(*lastMs, false);
    return c;
}

ChatVisibility visibility(QStringList archived, QList<std::pair<QString, QDateTime>> deleted = {}) {
    return ChatVisibility{std::move(archived), std::move(deleted)};
}

TEST(ChatListPredicates, DeletedChatsReturnOnlyWithANewerMessage) {
    const ChatVisibility v = visibility({}, {{QStringLiteral("a"), kDeletedAt}});
    const struct {
        ChatSummary chat;
        bool deleted;
    } cases[] = {
        {chat("a", ChatKind::personal, 1'700'000'000'001), false},  // newer message: back
        {chat("a", ChatKind::personal, 1'700'000'000'000), true},   // the same instant stays hidden
        {chat("a", ChatKind::personal, 1'699'999'999'000), true},
        {chat("a", ChatKind::personal, std::nullopt), true},   // no last time stays hidden
        {chat("b", ChatKind::personal, std::nullopt), false},  // never deleted
    };
    for (const auto& c : cases) EXPECT_EQ(isChatDeleted(v, c.chat), c.deleted) << c.chat.id.toStdString();
}

TEST(ChatListPredicates, AssistantIsAlwaysListedAndNeverArchived) {
    const ChatVisibility v = visibility({kAssistantChatId, QStringLiteral("a")}, {{kAssistantChatId, kDeletedAt}});
    const ChatSummary assistant = chat(kAssistantChatId, ChatKind::assistant, std::nullopt);
    EXPECT_TRUE(isChatListed(v, assistant));
    EXPECT_FALSE(isChatArchived(v, assistant));
    EXPECT_TRUE(chatFolderMatches(ChatFilter::personal, assistant));
    EXPECT_FALSE(isChatListed(v, chat("a")));
    EXPECT_TRUE(isChatArchived(v, chat("a")));
    // An archived chat that was deleted is in neither place.
    const ChatVisibility both = visibility({QStringLiteral("a")}, {{QStringLiteral("a"), kDeletedAt}});
    EXPECT_FALSE(isChatListed(both, chat("a")));
    EXPECT_FALSE(isChatArchived(both, chat("a")));
}

TEST(ChatListPredicates, FoldersFollowTheChatKind) {
    const struct {
        ChatKind kind;
        bool personal, work;
    } cases[] = {{ChatKind::personal, true, false},
                 {ChatKind::group, true, false},
                 {ChatKind::assistant, true, false},
                 {ChatKind::work, false, true}};
    for (const auto& c : cases) {
        const ChatSummary s = chat("x", c.kind);
        EXPECT_TRUE(chatFolderMatches(ChatFilter::all, s));
        EXPECT_EQ(chatFolderMatches(ChatFilter::personal, s), c.personal);
        EXPECT_EQ(chatFolderMatches(ChatFilter::work, s), c.work);
        EXPECT_FALSE(chatFolderMatches(ChatFilter::clients, s));
    }
}

TEST(ChatListPredicates, SearchLooksAtTitleAndLastTextButNeverTheHint) {
    ChatSummary c = chat("dm:1");
    c.title = QStringLiteral("Анна Петрова");
    c.lastText = QStringLiteral("Встречаемся у Метро");
    c.hint = QStringLiteral("Ждёт ответа: Во сколько?");
    c.peerId = QStringLiteral("anna42");
    const struct {
        const char* query;
        bool found;
    } cases[] = {{"", true},        {"  петРОВА ", true}, {"метро", true}, {"во сколько", false},
                 {"anna42", false}, {"ждёт", false}};
    for (const auto& q : cases)
        EXPECT_EQ(matchesChatSearch(normalizedChatQuery(QString::fromUtf8(q.query)), c), q.found) << q.query;
}

TEST(ChatListPredicates, AwaitingNeedsAHintAndAnUnreadMessage) {
    ChatSummary c = chat("a");
    c.hint = QStringLiteral("Ждёт ответа: Да?");
    EXPECT_FALSE(isAwaitingReply(visibility({}), c));
    c.unread = 1;
    EXPECT_TRUE(isAwaitingReply(visibility({}), c));
    EXPECT_FALSE(isAwaitingReply(visibility({QStringLiteral("a")}), c));
    c.hint = QString();
    EXPECT_FALSE(isAwaitingReply(visibility({}), c));
}

// The view over a small list.
struct ViewCase {
    ChatListInputs in;
    std::vector<ChatSummary> chats;
    ChatListView build() {
        in.chats = std::make_shared<const std::vector<ChatSummary>>(chats);
        return buildChatListView(in);
    }
};

QStringList keys(const ChatListView& v) {
    QStringList out;
    for (const ChatListRow& r : v.rows) out << r.key;
    return out;
}

ChatSummary awaiting(QString id, QString title, QString hint) {
    ChatSummary c = chat(std::move(id));
    c.title = std::move(title);
    c.hint = std::move(hint);
    c.unread = 2;
    c.peerId = c.id + QStringLiteral("-peer");
    return c;
}

TEST(ChatListView, AwaitingCardOnlyOnNarrowUnfilteredAllFolder) {
    ViewCase v;
    v.chats = {
        chat(kAssistantChatId, ChatKind::assistant),    awaiting("a", "Анна Петрова", "Ждёт ответа: Во сколько?"),
        awaiting("b", "Борис", "Ждёт ответа: Адрес?"),  awaiting("c", "Вера", "Ждёт ответа: Когда?"),
        awaiting("d", "Глеб", "Ждёт ответа: Сколько?"), awaiting("e", "Дина", "Ждёт ответа: Где?")};
    const ChatListView view = v.build();
    ASSERT_EQ(view.rows.front().kind, ChatListRowKind::awaiting);
    EXPECT_EQ(view.awaiting.size(), 5u);
    EXPECT_EQ(awaitingSummaryOf(v.in, view),
              QStringLiteral("Анна — во сколько?, Борис — адрес?, Вера — когда?, Глеб — сколько?, Дина — где?"));
    EXPECT_EQ(awaitingAvatars(v.in, view).front(),
              (ChatAvatarSource{QStringLiteral("Анна Петрова"), QStringLiteral("a-peer")}));

    for (auto change : std::initializer_list<std::function<void(ChatListInputs&)>>{
             [](ChatListInputs& in) { in.wide = true; }, [](ChatListInputs& in) { in.query = QStringLiteral("а"); },
             [](ChatListInputs& in) { in.folder = ChatFilter::personal; }}) {
        ViewCase other = v;
        change(other.in);
        const ChatListView without = other.build();
        EXPECT_TRUE(without.rows.empty() || without.rows.front().kind != ChatListRowKind::awaiting);
    }
}

TEST(ChatListView, EmptyTextsAndTheFindSomeoneCard) {
    ViewCase v;
    v.chats = {chat(kAssistantChatId, ChatKind::assistant), chat("sys:bookings")};
    v.in.folder = ChatFilter::clients;
    EXPECT_EQ(v.build().emptyText, QStringLiteral("Здесь будут переписки с клиентами, когда подключите бизнес."));
    v.in.query = QStringLiteral("zzz");
    EXPECT_EQ(v.build().emptyText, QStringLiteral("Ничего не нашли."));
    v.in.folder = ChatFilter::work;
    v.in.query.clear();
    EXPECT_EQ(v.build().emptyText, QStringLiteral("Здесь пока нет чатов."));

    v.in.folder = ChatFilter::all;
    EXPECT_FALSE(keys(v.build()).contains(QStringLiteral("chats-empty-hint"))) << "demo mode never shows it";
    v.in.serverConfigured = true;
    EXPECT_TRUE(keys(v.build()).contains(QStringLiteral("chats-empty-hint")));
    v.chats.push_back(chat("dm:x"));
    v.in.visibility = visibility({QStringLiteral("dm:x")});
    EXPECT_FALSE(keys(v.build()).contains(QStringLiteral("chats-empty-hint"))) << "an archived chat counts";
}

TEST(ChatListView, ArchiveSectionCountsEverywhereAndHidesWhileSearching) {
    ViewCase v;
    ChatSummary pinnedWork = chat("w", ChatKind::work);
    v.chats = {chat(kAssistantChatId, ChatKind::assistant), pinnedWork, chat("p1"), chat("p2")};
    v.in.pinned = {QStringLiteral("w")};
    v.in.visibility = visibility({QStringLiteral("w"), QStringLiteral("p2")});
    v.in.folder = ChatFilter::clients;
    ChatListView view = v.build();
    EXPECT_EQ(view.archivedCount, 2);
    EXPECT_TRUE(keys(view).contains(QStringLiteral("archive-row")));
    EXPECT_FALSE(keys(view).contains(QStringLiteral("a-w")));

    v.in.folder = ChatFilter::all;
    v.in.archiveExpanded = true;
    view = v.build();
    EXPECT_EQ(keys(view), (QStringList{"orvel", "p1", "archive-row", "a-w", "a-p2"}))
        << "the archived pinned chat shows in the archive, not at the top";
    const ChatListRow& archivedPinned = view.rows[3];
    EXPECT_TRUE(archivedPinned.pinned);
    EXPECT_FALSE(archivedPinned.divider);
    EXPECT_TRUE(view.rows[1].divider);
    EXPECT_FALSE(view.rows[0].divider);

    v.in.query = QStringLiteral("p");
    EXPECT_FALSE(keys(v.build()).contains(QStringLiteral("archive-row")));
}

TEST(ChatListView, FolderCountsCountChatsWithUnreadIncludingMuted) {
    ViewCase v;
    ChatSummary muted = chat("m");
    muted.unread = 40;
    muted.muted = true;
    ChatSummary work = chat("w", ChatKind::work);
    work.unread = 1;
    ChatSummary archived = chat("x");
    archived.unread = 3;
    v.chats = {chat(kAssistantChatId, ChatKind::assistant), muted, work, archived};
    v.in.visibility = visibility({QStringLiteral("x")});
    const ChatListView view = v.build();
    EXPECT_EQ(view.folderUnread, (std::array<int, 4>{2, 1, 1, 0}));
}

TEST(ChatRowActions, AssistantOffersOnlyMarkReadWhileUnread) {
    ChatSummary assistant = chat(kAssistantChatId, ChatKind::assistant);
    ChatSwipeActions a = chatSwipeActions(assistant, false, false);
    EXPECT_TRUE(a.leading.empty());
    EXPECT_TRUE(a.trailing.empty());
    assistant.unread = 2;
    a = chatSwipeActions(assistant, false, false);
    ASSERT_EQ(a.leading.size(), 1u);
    EXPECT_EQ(a.leading[0].id, QStringLiteral("read"));
    EXPECT_EQ(a.leading[0].label, QStringLiteral("Прочитано"));
    EXPECT_TRUE(a.trailing.empty());

    const std::vector<ChatMenuRow> menu = chatMenuRows(kAssistantChatId, {});
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].key, QStringLiteral("orvel-always-first"));
    EXPECT_EQ(menu[0].title, QStringLiteral("Orvel всегда первым"));
}

TEST(ChatRowActions, TilesFollowPinsUnreadAndTheSection) {
    ChatSummary c = chat("a");
    auto ids = [](const std::vector<ChatSwipeAction>& side) {
        QStringList out;
        for (const auto& a : side) out << a.id;
        return out;
    };
    EXPECT_EQ(ids(chatSwipeActions(c, false, false).leading), QStringList{"pin"});
    c.unread = 1;
    EXPECT_EQ(ids(chatSwipeActions(c, true, false).leading), (QStringList{"unpin", "read"}));
    EXPECT_EQ(ids(chatSwipeActions(c, false, false).trailing), (QStringList{"archive", "delete"}));
    EXPECT_EQ(ids(chatSwipeActions(c, false, true).trailing), (QStringList{"unarchive", "delete"}));
}

TEST(ChatRowActions, MenuOffersMovesOnlyWhereThereIsRoom) {
    auto keys = [](const QString& id, const QStringList& pinned) {
        QStringList out;
        for (const ChatMenuRow& r : chatMenuRows(id, pinned)) out << r.key;
        return out;
    };
    const QStringList three{"a", "b", "c"};
    EXPECT_EQ(keys("a", three), (QStringList{"unpin", "pin-down"})) << "the first has no «Выше»";
    EXPECT_EQ(keys("b", three), (QStringList{"unpin", "pin-up", "pin-down"}));
    EXPECT_EQ(keys("c", three), (QStringList{"unpin", "pin-up"})) << "the last has no «Ниже»";
    EXPECT_EQ(keys("a", QStringList{"a"}), QStringList{"unpin"});
    EXPECT_EQ(keys("z", three), QStringList{"pin"});
}

TEST(ChatRowActions, DeleteDialogQuotesTheTitle) {
    EXPECT_EQ(deleteChatDialogTitle(QStringLiteral("Анна")), QStringLiteral("Удалить чат «Анна»?"));
}

std::vector<ChatSummary> listOf(std::initializer_list<const char*> ids) {
    std::vector<ChatSummary> out;
    for (const char* id : ids) out.push_back(chat(QString::fromLatin1(id)));
    return orderChatList(out, {});
}

TEST(ChatListModelRows, ChangesReachTheViewAsConsistentMovesRemovalsAndInserts) {
    ChatListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setChats(listOf({"a", "b", "c", "d"}));
    ASSERT_EQ(model.rowCount(), 5);
    model.setChats(listOf({"d", "a", "b", "c"}));  // a new message in d
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(model.data(model.index(1), ChatListModel::KeyRole).toString(), QStringLiteral("d"));
    EXPECT_TRUE(model.data(model.index(2), ChatListModel::DividerRole).toBool());
    model.setChats(listOf({"a", "b", "c", "d"}));  // and back down
    EXPECT_EQ(moved.count(), 2);
    model.setChats(listOf({"a", "x", "c"}));
    EXPECT_EQ(model.rowCount(), 4);
    std::vector<ChatSummary> edited = listOf({"a", "x", "c"});
    edited[3].lastText = QStringLiteral("новое");
    changed.clear();
    model.setChats(edited);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.data(model.index(3), ChatListModel::PreviewTextRole).toString(), QStringLiteral("новое"));
    model.setChats({});
    ASSERT_EQ(model.rowCount(), 1) << "the assistant's entry stays";
    EXPECT_EQ(model.data(model.index(0), ChatListModel::KeyRole).toString(), QStringLiteral("orvel"));
    EXPECT_EQ(reset.count(), 0);
}

}  // namespace
}  // namespace orvel::chats
