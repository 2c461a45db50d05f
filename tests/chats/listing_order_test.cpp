/*
 * Checks how the chat list is arranged and what is loaded for it from the settings. orderChatList
 * is tested on plain rows, ChatVisibility on raw "id|milliseconds" entries, and then the providers
 * on a settings store holding the same kinds of lists. The assistant chat, id "orvel", is the
 * special case throughout: it comes first, needs no stored row, and can be neither pinned nor
 * deleted.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "ChatTestSupport.h"
#include "chats/listing/ChatListOrder.h"
#include "chats/listing/ChatVisibility.h"
#include "chats/listing/PinnedChats.h"
#include "support/SettingsKit.h"

namespace orvel::chats {

using data::ChatKind;
using data::ChatSummary;

namespace {

// The title repeats the id and the other fields keep their defaults, so rows differ only where a
// test changes them.
ChatSummary listedChat(const char* id) {
    ChatSummary s;
    s.id = QString::fromLatin1(id);
    s.title = s.id;
    return s;
}

QStringList listedIds(const std::vector<ChatSummary>& chats) {
    QStringList out;
    for (const ChatSummary& c : chats) out.append(c.id);
    return out;
}

TEST(ChatListOrder, AssistantFirstThenPinsThenTheRestInTheirOrder) {
    const std::vector<ChatSummary> listed = {listedChat("c"), listedChat("a"), listedChat("orvel"), listedChat("b"),
                                             listedChat("d")};
    // With pins b, zz, orvel, c the result is orvel, b, c, a, d: zz matches no listed chat, the
    // assistant is already first, and a and d keep their listed order. A pin given twice places
    // its chat once.
    const struct {
        QStringList pinned;
        QStringList order;
    } cases[] = {
        {{}, {"orvel", "c", "a", "b", "d"}},
        {{"b", "zz", "orvel", "c"}, {"orvel", "b", "c", "a", "d"}},
        {{"d", "d"}, {"orvel", "d", "c", "a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pinned.join(u',').toStdString());
        EXPECT_EQ(listedIds(orderChatList(listed, c.pinned)), c.order);
    }
    ChatSummary stored = listedChat("orvel");
    stored.lastText = QStringLiteral("сохранён");
    // Comparing the whole row, with its lastText, tells the stored chat from a generated
    // placeholder of the same id.
    EXPECT_EQ(orderChatList({listedChat("a"), stored}, {}).front(), stored) << "the stored assistant row is used";
}

TEST(ChatListOrder, PlaceholderStandsInForAMissingAssistantChat) {
    const std::vector<ChatSummary> ordered = orderChatList({listedChat("a"), listedChat("b")}, {QStringLiteral("a")});
    ASSERT_EQ(listedIds(ordered), (QStringList{"orvel", "a", "b"}));
    const ChatSummary& placeholder = ordered.front();
    EXPECT_EQ(placeholder.title, QStringLiteral("Orvel"));
    EXPECT_EQ(placeholder.kind, ChatKind::assistant);
    EXPECT_EQ(placeholder.lastText, QStringLiteral("Спросите или попросите — сделаю"));
    EXPECT_EQ(placeholder.unread, 0);
    // The optional fields must be unset, since no real message or peer stands behind this row.
    EXPECT_FALSE(placeholder.muted || placeholder.peerId || placeholder.lastAuthor || placeholder.lastAt ||
                 placeholder.hint);
    // The placeholder text follows the language in force when the list is ordered, so the same
    // call now gives English.
    test::LanguageScope english(AppStrings::english());
    EXPECT_EQ(orderChatList({}, {}).front().lastText, QStringLiteral("Ask or tell me what to do — I'll handle it"));
}

TEST(ChatVisibilityLoad, SkipsUnreadableDeletionEntries) {
    // Of these ten entries three ids survive. An empty id, an empty or non-numeric time, a missing
    // or second bar, and a number too large for 64 bits each drop the entry, while a sign is
    // accepted.
    const QStringList deleted = {
        "a|1700000000000",        "|5",    "b|", "no-bar", "c|12x", "d|1|2", "e|-1000", "a|1700000000500",
        "f|99999999999999999999", "g|+42",
    };
    // The repeated "x" is kept once, at its first position.
    const ChatVisibility v = ChatVisibility::load({"x", "y", "x"}, deleted);
    EXPECT_EQ(v.archived, (QStringList{"x", "y"}));
    ASSERT_EQ(v.deleted.size(), 3);
    EXPECT_EQ(v.deleted[0].first, QStringLiteral("a")) << "a later entry replaces the time in place";
    EXPECT_EQ(v.deleted[0].second.toMSecsSinceEpoch(), 1'700'000'000'500);
    EXPECT_EQ(v.deleted[0].second.timeSpec(), Qt::UTC);
    EXPECT_EQ(v.deleted[1].first, QStringLiteral("e"));
    EXPECT_EQ(v.deleted[1].second.toMSecsSinceEpoch(), -1000);
    EXPECT_EQ(v.deleted[2].first, QStringLiteral("g"));
    // Writing back normalizes the entries: "+42" becomes "42", and "a" stays first although its
    // time came from a later entry.
    EXPECT_EQ(v.deletedEntries(), (QStringList{"a|1700000000500", "e|-1000", "g|42"}));
    EXPECT_TRUE(v.isArchived(QStringLiteral("y")));
    EXPECT_FALSE(v.deletedAt(QStringLiteral("b")));
}

TEST(ChatListHolders, LoadFromTheSettingsAndLeaveTheAssistantOut) {
    // Seven pins remain once "orvel" is removed. "zz" stays among them even without a chat,
    // because unknown ids are passed over only when the list is ordered. The entry "bad" has no
    // bar and is skipped.
    test::SettingsKit settings(QJsonObject{
        {"pinned_chats", QJsonArray{"orvel", "a", "zz", "b", "c", "d", "e", "f"}},
        {"archived_chats", QJsonArray{"b"}},
        {"deleted_chats", QJsonArray{"c|1000", "bad"}},
    });
    ProviderContainer container({settings.override()});
    EXPECT_EQ(container.read(pinnedChatsProvider), (QStringList{"a", "zz", "b", "c", "d", "e", "f"}))
        << "a longer list from the settings is used unchanged";
    const ChatVisibility v = container.read(chatVisibilityProvider);
    EXPECT_EQ(v.archived, QStringList{"b"});
    // Asserted first because the next line dereferences the optional.
    ASSERT_TRUE(v.deletedAt(QStringLiteral("c")));
    EXPECT_EQ(v.deletedAt(QStringLiteral("c"))->toMSecsSinceEpoch(), 1000);

    const std::vector<ChatSummary> ordered =
        orderChatList({listedChat("a"), listedChat("b")}, container.read(pinnedChatsProvider));
    EXPECT_EQ(listedIds(ordered), (QStringList{"orvel", "a", "b"}));
}

TEST(ChatListHolders, DeletingTheAssistantChatChangesNothing) {
    test::SettingsKit settings;
    ProviderContainer container({settings.override()});
    const ChatVisibility before = container.read(chatVisibilityProvider);
    // The task yields false for the assistant, and both the state in memory and the store stay as
    // they were.
    EXPECT_FALSE(test::awaitTask(container.notifier(chatVisibilityProvider).deleteChat(QStringLiteral("orvel"))));
    EXPECT_EQ(container.read(chatVisibilityProvider), before);
    // The key must be absent altogether; an empty list written there would also fail.
    EXPECT_FALSE(settings.store->containsKey(QStringLiteral("deleted_chats")));
}

}  // namespace
}  // namespace orvel::chats
