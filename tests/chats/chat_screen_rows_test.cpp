// The message list's rows: day runs, the unread divider, group authors, and how the model follows
// its stream (new messages become rows at the bottom, changed ones update in place).

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "chats/conversation/MessageListModel.h"
#include "core/text/AppStrings.h"
#include "design/painters/BubbleTick.h"
#include "support/QtPrinters.h"

namespace orvel::chats {

using data::Attachment;
using data::ChatMessage;
using data::MessageStatus;

namespace {

// Builds a message of the one chat "g1". Ids are read as Latin-1 and the body as UTF-8, so only
// the body may hold Cyrillic. A body left out is a short Russian text, and the status is then
// `sent`.
ChatMessage message(const char* id, const char* author, QDateTime at, const char* body = "текст",
                    MessageStatus status = MessageStatus::sent) {
    ChatMessage m;
    m.id = QString::fromLatin1(id);
    m.chatId = QStringLiteral("g1");
    m.authorId = QString::fromLatin1(author);
    m.body = QString::fromUtf8(body);
    m.sentAt = data::DbDateTime::fromQDateTime(at);
    m.status = status;
    return m;
}

// Local time, as day runs break at local midnight; a UTC time would move the break with the
// machine's time zone.
QDateTime local(int day, int hour, int minute) { return QDateTime(QDate(2025, 3, day), QTime(hour, minute)); }

// Takes the list by value, so each call hands out a frozen copy. A test can go on changing its own
// list without touching the snapshot the model holds.
std::shared_ptr<const std::vector<ChatMessage>> share(std::vector<ChatMessage> list) {
    return std::make_shared<const std::vector<ChatMessage>>(std::move(list));
}

// A new day ends a run even when the author stays the same, so each of the two messages both opens
// and closes its own.
TEST(ChatScreenRows, OneAuthorAcrossMidnightMakesTwoDayRuns) {
    const MessageRows rows(share({message("m1", "ann", local(1, 23, 59)), message("m2", "ann", local(2, 0, 0))}),
                           {QStringLiteral("me"), 0, true, {}});
    // Rows count from the newest, while Row::index counts in the oldest-first list: of two
    // messages, row 0 is index 1 and row 1 is index 0.
    const MessageRows::Row newest = rows.row(0);
    const MessageRows::Row oldest = rows.row(1);
    EXPECT_EQ(oldest.index, 0);
    for (const MessageRows::Row& r : {oldest, newest}) {
        EXPECT_TRUE(r.newDay) << r.index;
        EXPECT_TRUE(r.firstOfRun) << r.index;
        EXPECT_TRUE(r.lastOfRun) << r.index;
        EXPECT_EQ(r.authorName, QStringLiteral("Участник")) << "an author outside the contacts";
    }
}

TEST(ChatScreenRows, RunsFollowAuthorsWithinADay) {
    // The braces hold the user's own id, the unread count, a flag that is set where author names
    // are checked, and the known contacts by id. Messages a, b and c become rows 2, 1 and 0.
    const MessageRows rows(share({message("a", "ann", local(1, 10, 0)), message("b", "ann", local(1, 10, 1)),
                                  message("c", "me", local(1, 10, 2))}),
                           {QStringLiteral("me"), 0, true, {{QStringLiteral("ann"), {QStringLiteral("Анна"), true}}}});
    EXPECT_TRUE(rows.row(2).firstOfRun);
    EXPECT_FALSE(rows.row(2).lastOfRun);
    EXPECT_FALSE(rows.row(1).firstOfRun);
    EXPECT_FALSE(rows.row(1).newDay);
    EXPECT_TRUE(rows.row(1).lastOfRun);
    EXPECT_EQ(rows.row(1).authorName, QStringLiteral("Анна"));
    EXPECT_TRUE(rows.row(1).sender && rows.row(1).sender->verified);
    EXPECT_TRUE(rows.row(0).mine);
    // The user's own message carries no author name, though the same flag gives Anna's messages
    // one.
    EXPECT_FALSE(rows.row(0).authorName);
    EXPECT_TRUE(rows.row(1).firstMessage) << "before the user's first own message";
    EXPECT_FALSE(rows.row(0).firstMessage);
}

// The row is the unread count minus one, as row 0 is the newest: 12 unread give row 11. A count
// beyond the list, 45 of 30, stops at the oldest row, 29, and a count of 0 gives -1.
TEST(ChatScreenRows, TheUnreadDividerStandsAboveTheOldestUnreadMessage) {
    std::vector<ChatMessage> list;
    // The byte array is a temporary that lives to the end of this statement, which is enough
    // because message() copies the id into a QString.
    for (int i = 0; i < 30; ++i) list.push_back(message(QByteArray::number(i).constData(), "ann", local(1, 9, i)));
    struct Case {
        qint64 unread;
        int row;  // -1: none
    };
    for (const Case& c : {Case{12, 11}, Case{1, 0}, Case{30, 29}, Case{45, 29}, Case{0, -1}}) {
        const MessageRows rows(share(list), {QStringLiteral("me"), c.unread, false, {}});
        EXPECT_EQ(rows.unreadRow(), c.row) << c.unread;
        // Goes through all rows, so a second divider would fail as well as a missing one.
        for (int r = 0; r < rows.count(); ++r)
            EXPECT_EQ(rows.row(r).unreadDivider, r == c.row) << c.unread << " row " << r;
    }
    // An unread count with no messages loaded has no row to stand on.
    EXPECT_EQ(MessageRows(share({}), {QStringLiteral("me"), 5, false, {}}).unreadRow(), -1);
}

// The user's own replies do not count as unread: the divider stands above an incoming message.
TEST(ChatScreenRows, TheUnreadDividerSkipsTheUsersOwnMessages) {
    // Oldest first: ann 0..4, me 5, ann 6, me 7.
    std::vector<ChatMessage> list;
    for (int i = 0; i < 8; ++i)
        list.push_back(message(QByteArray::number(i).constData(), i == 5 || i == 7 ? "me" : "ann", local(1, 9, i)));
    struct Case {
        qint64 unread;
        const char* above;  // the message the divider stands above
    };
    // Only incoming messages are counted, from the newest back: 6, 4, 3, 2, 1, 0. Two unread
    // therefore end at "4", stepping over the user's 5, and six end at "0". Nine is more than
    // there are, so the divider stays at the oldest incoming one.
    for (const Case& c : {Case{1, "6"}, Case{2, "4"}, Case{6, "0"}, Case{9, "0"}}) {
        const MessageRows rows(share(list), {QStringLiteral("me"), c.unread, false, {}});
        ASSERT_GE(rows.unreadRow(), 0) << c.unread;
        const MessageRows::Row row = rows.row(rows.unreadRow());
        // The row's index points into the oldest-first list, so it can be used on `list` directly.
        EXPECT_EQ(list[size_t(row.index)].id, QString::fromLatin1(c.above)) << c.unread;
        EXPECT_FALSE(row.mine) << c.unread;
    }
    // Without an incoming message there is no divider, even though the count says 1.
    std::vector<ChatMessage> ownOnly{message("x", "me", local(1, 9, 0))};
    EXPECT_EQ(MessageRows(share(ownOnly), {QStringLiteral("me"), 1, false, {}}).unreadRow(), -1);
}

TEST(ChatScreenListModel, RowsAreNewestFirstWithTheirMarks) {
    MessageListModel model;
    // Fixes "now" at noon on 2 March, so b reads as today and a as yesterday on whatever date the
    // test runs.
    model.setNow(local(2, 12, 0));
    std::vector<ChatMessage> list{message("a", "ann", local(1, 10, 0), "hello there my dear old friend"),
                                  message("b", "me", local(2, 10, 0), "ок", MessageStatus::read)};
    Attachment photo;
    photo.id = QStringLiteral("0123456789");
    photo.name = QStringLiteral("p.png");
    photo.kind = QStringLiteral("photo");
    list.push_back(message("c", "ann", local(2, 11, 0), ""));
    list.back().attachment = photo;
    model.setMessages(share(list), {QStringLiteral("me"), 1, false, {}});
    model.setScamCheck(true);
    auto at = [&](int row, MessageListModel::Role role) { return model.data(model.index(row), role); };
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(at(0, MessageListModel::MessageIdRole).toString(), QStringLiteral("c"));
    EXPECT_FALSE(at(0, MessageListModel::ShowsBubbleRole).toBool()) << "a photo without caption has no bubble";
    EXPECT_EQ(at(0, MessageListModel::TopGapRole).toInt(), 2);
    EXPECT_TRUE(at(0, MessageListModel::UnreadDividerRole).toBool());
    EXPECT_FALSE(at(0, MessageListModel::ScamCheckRole).toBool()) << "no text to check";
    EXPECT_EQ(at(1, MessageListModel::TickRole).toInt(), int(design::BubbleTick::read));
    EXPECT_EQ(at(1, MessageListModel::DayHeaderRole).toString(), QStringLiteral("Сегодня"));
    // Ticks belong to the user's own messages: a was sent by ann and has none, although its status
    // is `sent`.
    EXPECT_EQ(at(2, MessageListModel::TickRole).toInt(), int(design::BubbleTick::none));
    EXPECT_EQ(at(2, MessageListModel::DayHeaderRole).toString(), QStringLiteral("Вчера"));
    EXPECT_TRUE(at(2, MessageListModel::ForeignRole).toBool());
    EXPECT_TRUE(at(2, MessageListModel::ScamCheckRole).toBool());
    EXPECT_FALSE(at(1, MessageListModel::ForeignRole).toBool());
}

TEST(ChatScreenListModel, FollowsTheStreamWithoutResetting) {
    MessageListModel model;
    std::vector<ChatMessage> list{message("a", "me", local(1, 10, 0)), message("b", "me", local(1, 10, 1))};
    model.setMessages(share(list), {QStringLiteral("me"), 0, false, {}});
    // The spies are set up after the first fill, so they record only what the later updates emit.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // Three updates follow: a message appended, a status changed and a message removed from the
    // middle. Each passes the whole list again, and the model has to work out what differs.
    list.push_back(message("c", "me", local(1, 10, 2), "новое", MessageStatus::pending));
    model.setMessages(share(list), {QStringLiteral("me"), 0, false, {}});
    ASSERT_EQ(inserts.size(), 1);
    // The arguments of rowsInserted are parent, first and last. A message appended to the list
    // enters at row 0, the newest.
    EXPECT_EQ(inserts[0][1].toInt(), 0);
    EXPECT_EQ(inserts[0][2].toInt(), 0);
    EXPECT_FALSE(model.data(model.index(1), MessageListModel::LastOfRunRole).toBool()) << "b no longer ends the run";
    bool touchedB = false;
    // A dataChanged signal covers a range of rows. It is enough that one range includes row 1,
    // where b stands after the insert.
    for (const auto& c : changes)
        touchedB |= c[0].value<QModelIndex>().row() <= 1 && c[1].value<QModelIndex>().row() >= 1;
    EXPECT_TRUE(touchedB);

    changes.clear();
    list.back().status = MessageStatus::sent;
    model.setMessages(share(list), {QStringLiteral("me"), 0, false, {}});
    // A status change leaves the neighbours' runs as they are, so a single signal is due.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(model.data(model.index(0), MessageListModel::TickRole).toInt(), int(design::BubbleTick::sent));

    list.erase(list.begin() + 1);
    model.setMessages(share(list), {QStringLiteral("me"), 0, false, {}});
    // One reset in the whole test, so neither the appended message nor the status change caused
    // any.
    EXPECT_EQ(resets.size(), 1) << "a deletion inside the list resets";
    EXPECT_EQ(model.rowCount(), 2);
}

// A row's facts are kept for the next role of the same row only until the rows or the language change.
TEST(ChatScreenListModel, ARowReadAgainAfterAChangeShowsItsNewFacts) {
    MessageListModel model;
    const QString me = QStringLiteral("me");
    std::vector<ChatMessage> list{message("a", "ann", local(1, 10, 0)), message("b", "me", local(1, 10, 1))};
    model.setMessages(share(list), {me, 0, true, {}});
    auto at = [&](int row, MessageListModel::Role role) { return model.data(model.index(row), role); };
    // This read matters for the test: it makes the model work out row 0 for b, and the next
    // message puts c in that place.
    EXPECT_TRUE(at(0, MessageListModel::MineRole).toBool());

    list.push_back(message("c", "ann", local(1, 10, 2)));
    model.setMessages(share(list), {me, 0, true, {}});
    EXPECT_FALSE(at(0, MessageListModel::MineRole).toBool()) << "a message appended below";
    EXPECT_EQ(at(0, MessageListModel::AvatarNameRole).toString(), QStringLiteral("Участник"));

    // The messages are the same and only the contacts differ, which must be enough to refresh the
    // name.
    model.setMessages(share(list), {me, 0, true, {{QStringLiteral("ann"), {QStringLiteral("Анна"), false}}}});
    EXPECT_EQ(at(0, MessageListModel::AvatarNameRole).toString(), QStringLiteral("Анна")) << "new contacts";

    EXPECT_TRUE(at(2, MessageListModel::FirstOfRunRole).toBool());
    // Row numbers count from the newest, so a keeps row 2 when z is put before it. It is no longer
    // first of its run, as z has the same author and day.
    list.insert(list.begin(), message("z", "ann", local(1, 9, 59)));
    model.setMessages(share(list), {me, 0, true, {{QStringLiteral("ann"), {QStringLiteral("Анна"), false}}}});
    EXPECT_FALSE(at(2, MessageListModel::FirstOfRunRole).toBool()) << "an older message loaded above";

    model.setMessages(share(list), {me, 0, true, {}});
    EXPECT_EQ(at(0, MessageListModel::AvatarNameRole).toString(), QStringLiteral("Участник"));
    AppStrings::setCurrent(AppStrings::english());
    // The messages have not changed, so the model has to be told to read its texts again. The
    // strings are shared by the process and are set back to Russian below.
    model.retranslate();
    EXPECT_EQ(at(0, MessageListModel::AvatarNameRole).toString(), QStringLiteral("Participant"));
    AppStrings::setCurrent(AppStrings::russian());
}

}  // namespace
}  // namespace orvel::chats
