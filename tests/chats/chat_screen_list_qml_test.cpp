// The message list in a real QML engine and window on the offscreen platform: day and unread
// dividers on the rows the view builds, the jump back to the newest messages, the page keys and the
// first unread message at open.

#include <gtest/gtest.h>

#include <QQmlPropertyMap>
#include <QTest>

#include "ChatListScene.h"
#include "chats/conversation/MessageListModel.h"
#include "support/AwaitTask.h"
#include "support/QtPrinters.h"

namespace orvel::chats {
namespace {

using test::spinUntil;

// The number goes into the id, so row-m5 on screen is message(5, ...) here. The author is ann
// while the viewer is "me", so these messages are foreign ones and can count as unread.
data::ChatMessage message(int i, QDateTime at) {
    data::ChatMessage m;
    m.id = QStringLiteral("m%1").arg(i);
    m.chatId = QStringLiteral("dm:ann:me");
    m.authorId = QStringLiteral("ann");
    m.body = QStringLiteral("строка %1").arg(i);
    m.sentAt = data::DbDateTime::fromQDateTime(at);
    m.status = data::MessageStatus::read;
    return m;
}

class MessageListQml : public test::ChatListScene {
protected:
    void SetUp() override {
        // The theme is one shared instance, so the setting would carry over into later tests if
        // TearDown did not switch it back.
        design::OrvelTheme::instance()->setReducedMotion(true);
        // The map stands in for the screen object that the QML reads: it offers the model as
        // messages and the two labels as texts.
        screen.insert(QStringLiteral("messages"), QVariant::fromValue(static_cast<QObject*>(&model)));
        screen.insert(QStringLiteral("texts"),
                      QVariantMap{{QStringLiteral("unread"), QStringLiteral("Непрочитанные")},
                                  {QStringLiteral("jumpToLatest"), QStringLiteral("К последним сообщениям")}});
    }
    void TearDown() override {
        // The QML refers to model and screen. These are members of this class and are destroyed
        // before the base class is, so the scene has to be closed here, while they still exist.
        close();
        design::OrvelTheme::instance()->setReducedMotion(false);
    }
    void show(std::vector<data::ChatMessage> messages, qint64 unread) {
        // A fixed today, 2 March 2025, keeps the day labels the same whenever the test runs.
        model.setNow(QDateTime(QDate(2025, 3, 2), QTime(12, 0)));
        // The model is filled before the QML is created, so the list has its rows and the unread
        // count when it decides where to open.
        model.setMessages(std::make_shared<const std::vector<data::ChatMessage>>(std::move(messages)),
                          MessageRows::Inputs{QStringLiteral("me"), unread, false, {}});
        ASSERT_TRUE(create("import Orvel.Chats\nChatMessageList {}\n",
                           {{QStringLiteral("screen"), QVariant::fromValue(static_cast<QObject*>(&screen))}},
                           QUrl(QStringLiteral("qrc:/test/List.qml"))));
        ASSERT_TRUE(QmlHarness::show({420, 600}));
        // The list is an inner item of the component, which the root hands out through its list
        // property. Scrolling and measuring need that item and not the root.
        list = root->property("list").value<QQuickItem*>();
        ASSERT_TRUE(list);
    }
    double distanceFromLatest() const { return list->property("distanceFromLatest").toDouble(); }
    // The row is built and at least partly inside the list's viewport (rows above and below it are
    // built too, as cache).
    bool inView(const char* row) const {
        // A row that is not built or not visible gives null and counts as out of view.
        QQuickItem* r = visible(row);
        if (!r) return false;
        const QRectF rect = r->mapRectToItem(list, QRectF(0, 0, r->width(), r->height()));
        // Touching the viewport is enough, so a row cut off at an edge still counts as in view. A
        // row that ends exactly at the top edge does not.
        return rect.bottom() > 0 && rect.top() < list->height();
    }

    MessageListModel model;
    QQmlPropertyMap screen;
    QQuickItem* list = nullptr;
};

TEST_F(MessageListQml, MidnightMakesTwoDaysAndTheUnreadDividerSitsAboveTheOldestUnread) {
    std::vector<data::ChatMessage> messages;
    messages.push_back(message(0, QDateTime(QDate(2025, 3, 1), QTime(23, 59))));
    // Messages 1 to 12 run from 00:00 to 00:11, so m0 at 23:59 is the only one of the day before.
    // With 12 unread out of 13, the oldest unread one is m1.
    for (int i = 1; i <= 12; ++i) messages.push_back(message(i, QDateTime(QDate(2025, 3, 2), QTime(0, i - 1))));
    show(std::move(messages), 12);
    const QList<QQuickItem*> days = allVisible(root, QStringLiteral("day-divider"));
    ASSERT_EQ(days.size(), 2);
    QStringList labels;
    for (QQuickItem* d : days) labels << d->property("text").toString();
    // Sorted because the order in which the dividers are found in the item tree is not part of the
    // test.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"Вчера", "Сегодня"}));
    QQuickItem* unreadRow = visible(QStringLiteral("row-m1"));
    ASSERT_TRUE(unreadRow);
    EXPECT_EQ(allVisible(unreadRow, QStringLiteral("unread-divider")).size(), 1)
        << "above the 12th message from the end";
    // The same search over the whole scene, to show that the divider in row m1 is the only one.
    EXPECT_EQ(allVisible(root, QStringLiteral("unread-divider")).size(), 1);
}

TEST_F(MessageListQml, TheJumpButtonShowsWhenScrolledUpAndBringsTheNewestBack) {
    std::vector<data::ChatMessage> messages;
    // 600 messages ten seconds apart span 100 minutes, all on one day, so no second day divider
    // adds to the height.
    for (int i = 0; i < 600; ++i)
        messages.push_back(message(i, QDateTime(QDate(2025, 3, 2), QTime(8, 0)).addSecs(i * 10)));
    show(std::move(messages), 0);
    EXPECT_FALSE(visible(QStringLiteral("scroll-down")));
    EXPECT_LT(distanceFromLatest(), 1.0);
    const double height = list->height();
    // Scrolled 20 viewport heights up (rows above are built as they come into view).
    for (int step = 0; step < 20; ++step) {
        // A smaller contentY means further up, towards older messages. One viewport at a time with
        // settle() in between lets the list build each stretch of rows before it moves on.
        list->setProperty("contentY", list->property("contentY").toDouble() - height);
        settle();
    }
    // The list works with estimated heights for rows it has not built, so 20 steps need not add up
    // to exactly 20 heights. 15 is a loose lower bound.
    ASSERT_GT(distanceFromLatest(), 15 * height);
    QQuickItem* jump = visible(QStringLiteral("scroll-down"));
    ASSERT_TRUE(jump);
    pointer->click(jump->mapToScene(QPointF(24, 24)));
    QCoreApplication::processEvents();
    // Only one round of events has run, so this sees the jump before the rest of the way is
    // covered. The 0.05 allows for rounding and a first small movement.
    EXPECT_LE(distanceFromLatest(), 2.05 * height) << "first a jump to two viewport heights";
    ASSERT_TRUE(spinUntil([&] { return distanceFromLatest() < 1.0; }));
    settle();
    EXPECT_FALSE(visible(QStringLiteral("scroll-down")));
    EXPECT_TRUE(visible(QStringLiteral("row-m599")));
}

std::vector<data::ChatMessage> manyMessages(int n) {
    std::vector<data::ChatMessage> messages;
    for (int i = 0; i < n; ++i)
        messages.push_back(message(i, QDateTime(QDate(2025, 3, 2), QTime(8, 0)).addSecs(i * 10)));
    return messages;
}

TEST_F(MessageListQml, PageUpPageDownHomeAndEndScrollTheList) {
    show(manyMessages(600), 0);
    // The page keys go to the item with the focus, and the test must not depend on who gets it at
    // open.
    list->forceActiveFocus();
    ASSERT_TRUE(list->hasActiveFocus());
    const double height = list->height();
    QTest::keyClick(window.get(), Qt::Key_PageUp);
    settle();
    // The length of a page is measured and not assumed. The checks below compare against it, so a
    // change of the overlap between pages does not break them.
    const double onePage = distanceFromLatest();
    EXPECT_GT(onePage, 0.5 * height);
    EXPECT_LE(onePage, height) << "a page never skips rows unseen";
    QTest::keyClick(window.get(), Qt::Key_PageUp);
    settle();
    EXPECT_NEAR(distanceFromLatest(), 2 * onePage, 2.0);
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    settle();
    EXPECT_NEAR(distanceFromLatest(), onePage, 2.0);
    // Two presses from one page up: the first reaches the newest message, and the second has
    // nowhere to go and must not scroll past the end.
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    settle();
    EXPECT_LT(distanceFromLatest(), 1.0) << "PageDown stops at the newest";
    QTest::keyClick(window.get(), Qt::Key_Home);
    // The list is settled inside the wait because rows near the target are built only after the
    // jump, which can shift the position again.
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return inView("row-m0");
    })) << "Home shows the oldest message";
    EXPECT_FALSE(inView("row-m599"));
    QTest::keyClick(window.get(), Qt::Key_End);
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return inView("row-m599");
    })) << "End shows the newest message";
    EXPECT_LT(distanceFromLatest(), 1.0);
}

TEST_F(MessageListQml, AChatWithUnreadMessagesOpensAtTheFirstUnread) {
    // With 600 messages, m0 to m599, and the last 100 unread, the first unread one is m500.
    show(manyMessages(600), 100);
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return inView("row-m500");
    }));
    QQuickItem* first = visible(QStringLiteral("row-m500"));
    // Searched inside row m500, so a divider on any other row would not pass.
    QQuickItem* divider = visible(QStringLiteral("unread-divider"), first);
    ASSERT_TRUE(divider);
    const QRectF inList = divider->mapRectToItem(list, QRectF(0, 0, divider->width(), divider->height()));
    // The two bounds place the divider: at most one pixel above the top edge, for rounding, and in
    // the upper half, so that unread messages fill the space below it.
    EXPECT_GE(inList.top(), -1.0) << "the divider is in view";
    EXPECT_LT(inList.bottom(), 0.5 * list->height()) << "near the top, the unread messages below it";
    EXPECT_FALSE(inView("row-m599")) << "not at the newest";
    EXPECT_GT(distanceFromLatest(), list->height());
}

TEST_F(MessageListQml, AFewUnreadMessagesStillOpenAtTheNewest) {
    // The first unread message is m598. Opening at the end already shows it together with its
    // divider, so there is no need to start higher up.
    show(manyMessages(600), 2);
    settle();
    EXPECT_LT(distanceFromLatest(), 1.0);
    EXPECT_TRUE(inView("row-m599"));
    EXPECT_TRUE(inView("row-m598")) << "the unread divider's row";
}

// Scrolled up near the oldest loaded row, the view asks the model for the page above it, once.
TEST_F(MessageListQml, ScrollingToTheOldestLoadedRowAsksForOlderMessages) {
    std::vector<data::ChatMessage> messages;
    for (int i = 0; i < 100; ++i)
        messages.push_back(message(i, QDateTime(QDate(2025, 3, 2), QTime(8, 0)).addSecs(i * 10)));
    int asked = 0;
    // Says that older messages exist and how to ask for them. It is set before the list is shown,
    // so a request made too early, at open, would be counted too.
    model.setOlder(true, [&] { ++asked; });
    show(std::move(messages), 0);
    settle();
    EXPECT_EQ(asked, 0) << "the newest rows fill the view";
    // Goes up one viewport at a time until the oldest row is there, with 40 steps as a stop in
    // case it never comes.
    for (int step = 0; step < 40 && !visible(QStringLiteral("row-m0")); ++step) {
        list->setProperty("contentY", list->property("contentY").toDouble() - list->height());
        settle();
    }
    ASSERT_TRUE(visible(QStringLiteral("row-m0")));
    ASSERT_TRUE(spinUntil([&] { return asked == 1; }));
    settle();
    // The callback loads nothing, so the list still stands at the oldest row after another
    // settle(). The request must not be repeated while it is unanswered.
    EXPECT_EQ(asked, 1);
}

// Scrolled up a quarter screen at a time, the view asks for the page above while the oldest loaded
// row is still more than a screen away, and rows put in above leave the shown ones where they are.
TEST_F(MessageListQml, ScrollingUpLoadsTheOlderPageBeforeTheTopAndKeepsTheRowsInPlace) {
    std::vector<data::ChatMessage> messages;
    // Ids start at 100 to leave m0 to m99 for the older page, whose times then come just before
    // these.
    for (int i = 100; i < 200; ++i)
        messages.push_back(message(i, QDateTime(QDate(2025, 3, 2), QTime(8, 0)).addSecs(i * 10)));
    int asked = 0;
    model.setOlder(true, [&] { ++asked; });
    // Passed as a copy, since the same messages are needed again below to build the longer list.
    show(messages, 0);
    settle();
    ASSERT_EQ(asked, 0);
    // A ListView may move its origin as rows are added or measured above, so contentY alone does
    // not tell how far the top is. The distance has to be taken from originY.
    auto fromTop = [&] { return list->property("contentY").toDouble() - list->property("originY").toDouble(); };
    const QPointF at(list->width() / 2.0, list->height() / 2.0);
    const double start = list->property("contentY").toDouble();
    // Small steps show where exactly the request is made. 400 quarter steps are 100 viewports, a
    // stop in case it never is.
    for (int step = 0; step < 400 && asked == 0; ++step) {
        list->setProperty("contentY", list->property("contentY").toDouble() - list->height() / 4.0);
        settle();
    }
    ASSERT_LT(list->property("contentY").toDouble(), start - list->height()) << "the list went up";
    ASSERT_EQ(asked, 1) << "the top was reached without asking";
    // Asking this early gives the page time to arrive before the user reaches the oldest row and
    // is held up there.
    EXPECT_GT(fromTop(), list->height()) << "asked a screen or more before the oldest loaded row";
    EXPECT_FALSE(visible(QStringLiteral("row-m100")));

    // The older page comes in above: the row in the middle of the view stays where it was.
    int shown = -1;
    const double contentY = list->property("contentY").toDouble();
    // indexAt expects content coordinates, so contentY is added to the point in the middle of the
    // view. It gives -1 where there is no row, which the next check rules out.
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, shown), Q_ARG(qreal, at.x()),
                              Q_ARG(qreal, contentY + at.y()));
    ASSERT_GE(shown, 0);
    // The row is remembered by message id, because its index may change when the older messages
    // come in.
    const QString id = model.messageAt(shown)->id;
    QQuickItem* item = visible(QStringLiteral("row-") + id);
    ASSERT_TRUE(item);
    const double y = item->mapToItem(list, QPointF(0, 0)).y();
    std::vector<data::ChatMessage> older;
    for (int i = 0; i < 100; ++i)
        older.push_back(message(i, QDateTime(QDate(2025, 3, 2), QTime(8, 0)).addSecs(i * 10)));
    // setMessages takes the whole list and not just the new page, so the 100 older messages are
    // followed by the 100 already shown.
    older.insert(older.end(), messages.begin(), messages.end());
    model.setMessages(std::make_shared<const std::vector<data::ChatMessage>>(std::move(older)),
                      MessageRows::Inputs{QStringLiteral("me"), 0, false, {}});
    // Nothing older is left, but the callback still counts, so a request made in spite of that
    // would fail the last check.
    model.setOlder(false, [&] { ++asked; });
    settle();
    ASSERT_EQ(model.count(), 200);
    // Looked up again by id, since the list may have rebuilt the row and the old pointer must not
    // be relied on.
    QQuickItem* after = visible(QStringLiteral("row-") + id);
    ASSERT_TRUE(after);
    // The position is measured against the viewport, where the reader sees it. contentY itself may
    // well have changed to make room for the new rows.
    EXPECT_NEAR(after->mapToItem(list, QPointF(0, 0)).y(), y, 1.0) << "the shown rows jumped";
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace orvel::chats
