// The message list's rows as bubbles in a real QML engine and window on the offscreen platform: room
// for the time and mark on the last line at every width, alignment and tails of runs, group authors
// with their colours and avatars, attachments, retry and swipe to reply.

#include <gtest/gtest.h>

#include <QColor>
#include <QQmlContext>

#include "ChatListScene.h"
#include "chats/conversation/MessageListModel.h"
#include "chats/conversation/MessageTextRules.h"
#include "support/QtPrinters.h"

namespace orvel::test {

using data::Attachment;
using data::ChatMessage;
using data::MessageStatus;

namespace {

// What the rows ask of the chat screen.
class RowScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* messages READ messages CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QObject* awayCard READ awayCard CONSTANT)
public:
    chats::MessageListModel model;
    // Row numbers exactly as the QML passes them. They count from the newest message, not in the
    // order of the specs.
    QList<int> retried;
    QList<int> replied;

    QObject* messages() { return &model; }
    QVariantMap texts() const {
        return {{QStringLiteral("unread"), QStringLiteral("Непрочитанные")},
                {QStringLiteral("jumpToLatest"), QStringLiteral("К последним сообщениям")}};
    }
    QObject* awayCard() const { return nullptr; }
    Q_INVOKABLE void retry(int row) { retried << row; }
    Q_INVOKABLE void startReply(int row) { replied << row; }
};

// The defaults let a test give just id, author and body. Ids and authors are read as Latin-1 and
// bodies as UTF-8, so Cyrillic belongs in the body or the attachment name.
struct Spec {
    const char* id;
    const char* author;
    const char* body;
    MessageStatus status = MessageStatus::read;
    std::optional<QString> attachment = std::nullopt;
};

class BubbleRows : public ChatListScene {
protected:
    // Builds the messages, feeds the model and loads the list. Specs run from oldest to newest,
    // and the local user is "me". Only "ann" is given a name, so another author shows what the
    // model falls back to.
    void show(const std::vector<Spec>& specs, bool group = false, QSize size = {420, 800}) {
        std::vector<ChatMessage> messages;
        // Messages stand one minute apart: the spec at index 3 is sent at 09:03. The close spacing
        // lets neighbours by one author form a run.
        const QDateTime start(QDate(2025, 3, 2), QTime(9, 0));
        for (size_t i = 0; i < specs.size(); ++i) {
            ChatMessage m;
            m.id = QString::fromLatin1(specs[i].id);
            m.chatId = QStringLiteral("g1");
            m.authorId = QString::fromLatin1(specs[i].author);
            m.body = QString::fromUtf8(specs[i].body);
            m.sentAt = data::DbDateTime::fromQDateTime(start.addSecs(qint64(i) * 60));
            m.status = specs[i].status;
            if (specs[i].attachment) {
                // The optional has to hold a value before its fields are set through the arrow;
                // writing through an empty one is undefined.
                m.attachment = Attachment{};
                m.attachment->id = QStringLiteral("0a1b2c3d");
                m.attachment->name = *specs[i].attachment;
                m.attachment->kind = QStringLiteral("photo");
            }
            messages.push_back(std::move(m));
        }
        // A fixed noon on the day of the messages keeps the rows independent of the date the test
        // runs on.
        screen.model.setNow(QDateTime(QDate(2025, 3, 2), QTime(12, 0)));
        screen.model.setMessages(
            std::make_shared<const std::vector<ChatMessage>>(std::move(messages)),
            chats::MessageRows::Inputs{
                QStringLiteral("me"), 0, group, {{QStringLiteral("ann"), {QStringLiteral("Анна"), false}}}});
        // Must come before load, because the QML text looks up rowScreen by this name while it is
        // being created.
        qml().rootContext()->setContextProperty(QStringLiteral("rowScreen"), &screen);
        load("ChatMessageList { screen: rowScreen }", size);
    }
    // The joined name is a temporary that lives until the end of the whole expression, so its
    // pointer stays valid during the search.
    QQuickItem* row(const char* id) const { return visible(("row-" + QByteArray(id)).constData()); }
    // The message bubble of a row (not its attachment's).
    QQuickItem* bubbleOf(const char* id) const {
        QQuickItem* r = row(id);
        if (!r) return nullptr;
        // A row with a picture and a caption holds two items called "bubble". The one directly
        // under the attachment is skipped, so a picture without a caption gives null.
        for (QQuickItem* b : allVisible(r, QStringLiteral("bubble")))
            if (b->parentItem()->objectName() != QLatin1String("attachment")) return b;
        return nullptr;
    }
    // Searches from the bubble's parent, so parts that are siblings of the bubble are found as
    // well as those inside it. The bubble must not be null.
    QQuickItem* in(QQuickItem* bubble, const char* name) const { return visible(name, bubble->parentItem()); }
    // Where the text's last line ends, in the scene.
    QRectF textEnd(QQuickItem* text) const {
        // Asking for the position equal to the text's length gives the cursor rectangle after the
        // last character, wherever wrapping put it. It comes in the text's own coordinates and is
        // moved into the scene to compare with other items.
        QRectF end;
        QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, end),
                                  Q_ARG(int, text->property("length").toInt()));
        return end.translated(text->mapToScene(QPointF(0, 0)));
    }

    RowScreen screen;
};

TEST_F(BubbleRows, TheLastLineNeverRunsUnderTheTimeAndMark) {
    show({{"in", "ann", "Хорошо, буду у главного входа с цветами и подарком"},
          {"own", "me", "Встретимся завтра у вокзала в восемь, не опаздывай пожалуйста"}});
    const struct {
        const char* id;
        // An own message needs 19 more than an incoming one, because its mark stands beside the
        // time. A time label 30 wide gives a meta width of 40 for "in" and 59 for "own".
        double allowance;  // beside the time label
    } rows[] = {{"in", 10}, {"own", 29}};
    // Count how often the meta shared the last text line and how often it went below, so the test
    // can show that both layouts really occurred.
    int sharedLine = 0;
    int ownLine = 0;
    // Small steps move the wrapping points gradually: 46 widths from 150 to 420, each laid out
    // afresh before measuring.
    for (int width = 150; width <= 420; width += 6) {
        root->setWidth(width);
        settle();
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << r.id << " at width " << width);
            QQuickItem* bubble = bubbleOf(r.id);
            ASSERT_TRUE(bubble);
            QQuickItem* text = in(bubble, "message-text");
            QQuickItem* meta = in(bubble, "bubble-meta");
            ASSERT_TRUE(text && meta);
            EXPECT_DOUBLE_EQ(bubble->parentItem()->property("metaWidth").toDouble(),
                             in(bubble, "message-time")->width() + r.allowance);
            const QRectF end = textEnd(text);
            const QRectF m = sceneRect(meta);
            const QRectF b = sceneRect(bubble);
            // Either condition is enough to keep the two apart; when both fail, the meta covers
            // the end of the text. The 0.01 absorbs rounding in the layout.
            const bool besideText = m.left() >= end.left() - 0.01;
            const bool belowText = m.top() >= end.bottom() - 0.01;
            EXPECT_TRUE(besideText || belowText) << "text ends at " << end.left() << "," << end.bottom()
                                                 << ", the meta starts at " << m.left() << "," << m.top();
            // The room kept is the meta width itself, measured from the end of the text.
            if (besideText && !belowText) {
                ++sharedLine;
                // The text area ends 12 before the bubble's right edge, so the room is counted
                // from there. With the edge at 400 and the text ending at 330, 58 remain: enough
                // for a meta of 40, too little for one of 59.
                EXPECT_GE(b.right() - 12 - end.left(), bubble->parentItem()->property("metaWidth").toDouble() - 0.01);
            } else {
                ++ownLine;
            }
            // The text must stay out of the right padding even when the meta has a line of its
            // own.
            EXPECT_LE(sceneRect(text).right(), b.right() - 12 + 0.01);
            EXPECT_LE(m.bottom(), b.bottom());
        }
    }
    // Without these two counts, a layout that put the meta below the text at every width would
    // also pass.
    EXPECT_GT(sharedLine, 0);
    EXPECT_GT(ownLine, 0) << "some widths leave no room on the last line";
}

TEST_F(BubbleRows, OwnRunsStandRightIncomingOnesLeftAndOnlyTheLastCarriesTheTail) {
    show({{"a1", "ann", "Привет"}, {"a2", "ann", "Ты где?"}, {"b1", "me", "Иду"}, {"b2", "me", "Уже близко"}});
    const struct {
        const char* id;
        bool own;
        // True for the final message of a run: a2 because the author changes after it, b2 because
        // nothing follows.
        bool last;
    } cases[] = {{"a1", false, false}, {"a2", false, true}, {"b1", true, false}, {"b2", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QQuickItem* bubble = bubbleOf(c.id);
        ASSERT_TRUE(bubble);
        const QRectF b = sceneRect(bubble);
        const QRectF r = sceneRect(row(c.id));
        if (c.own) {
            EXPECT_DOUBLE_EQ(b.right(), r.right());
        } else {
            EXPECT_DOUBLE_EQ(b.left(), r.left());
        }
        // A bubble takes at most four fifths of its row: in a row 400 wide, no more than 320.
        EXPECT_LE(b.width(), 0.8 * r.width() + 0.01);
        EXPECT_EQ(bubble->property("own").toBool(), c.own);
        EXPECT_EQ(bubble->property("tail").toBool(), c.last) << "the sender's bottom corner is 5 only on the tail";
        QQuickItem* tail = in(bubble, "bubble-tail");
        // The search returns null when there is no tail, so this one check covers both its
        // presence and its absence.
        ASSERT_EQ(tail != nullptr, c.last);
        if (!tail) continue;
        const QRectF t = sceneRect(tail);
        EXPECT_DOUBLE_EQ(t.bottom(), b.bottom());
        if (c.own) {
            // The tail reaches 8 past the bubble on the sender's side, while its bottom stays
            // level with the bubble's.
            EXPECT_DOUBLE_EQ(t.right(), b.right() + 8);
        } else {
            EXPECT_DOUBLE_EQ(t.left(), b.left() - 8);
        }
        // The tail has one shape, flipped for own messages so that it points right.
        EXPECT_EQ(tail->property("mirrored").toBool(), c.own);
    }
}

TEST_F(BubbleRows, GroupAuthorsShowTheirNameInTheirColorAtTheStartOfARun) {
    show({{"a1", "ann", "Всем привет"}, {"a2", "ann", "Я опоздаю"}, {"x1", "bob", "Ок"}, {"m1", "me", "Ждём"}}, true);
    const struct {
        const char* id;
        const char* name;  // "" for none
        bool avatar;
    } cases[] = {{"a1", "Анна", false}, {"a2", "", true}, {"x1", "Участник", true}, {"m1", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QQuickItem* bubble = bubbleOf(c.id);
        ASSERT_TRUE(bubble);
        QQuickItem* author = in(bubble, "author-name");
        // Tests the first character of the expected name, so an empty string means that no author
        // line may exist.
        ASSERT_EQ(author != nullptr, *c.name != 0);
        if (author) {
            EXPECT_EQ(author->property("text").toString(), QString::fromUtf8(c.name));
            // Ids starting with "a" belong to ann. The one other row that shows a name is x1, by
            // bob; m1 never gets here.
            const QString authorId = QString::fromLatin1(c.id[0] == 'a' ? "ann" : "bob");
            // The colour comes from the author's id and not from the name shown, so it works for
            // an unnamed author too.
            EXPECT_EQ(author->property("color").value<QColor>(),
                      chats::authorColorOf(authorId, design::OrvelThemeKind::day));
            // The name keeps 7 clear above it and at least 1 between it and the text.
            EXPECT_GE(sceneRect(author).top(), sceneRect(bubble).top() + 7 - 0.01);
            EXPECT_LE(sceneRect(author).bottom() + 1, sceneRect(in(bubble, "message-text")).top() + 0.01);
        }
        QQuickItem* avatar = in(bubble, "author-avatar");
        ASSERT_EQ(avatar != nullptr, c.avatar);
        if (avatar) {
            EXPECT_DOUBLE_EQ(sceneRect(avatar).bottom(), sceneRect(bubble).bottom());
        }
    }
    // Every incoming bubble of the group keeps the avatar column, so a run stays aligned.
    EXPECT_DOUBLE_EQ(sceneRect(bubbleOf("a1")).left(), sceneRect(row("a1")).left() + 44);
    EXPECT_DOUBLE_EQ(sceneRect(bubbleOf("a2")).left(), sceneRect(row("a2")).left() + 44);
    // The four fifths are taken from what remains beside the avatar column: a row 420 wide allows
    // 0.8 * 376 = 300.8, not 336.
    EXPECT_LE(sceneRect(bubbleOf("a1")).width(), 0.8 * (sceneRect(row("a1")).width() - 44) + 0.01);
    // Own bubbles reserve no column and still touch the row's right edge in a group.
    EXPECT_DOUBLE_EQ(sceneRect(bubbleOf("m1")).right(), sceneRect(row("m1")).right());
}

TEST_F(BubbleRows, AFailedOwnMessageOffersRetryAndOthersDoNot) {
    show({{"ok", "me", "Дошло", MessageStatus::delivered},
          {"bad", "me", "Не дошло", MessageStatus::failed},
          {"in", "ann", "Что?"}});
    EXPECT_FALSE(visible("bubble-retry", row("ok")));
    EXPECT_FALSE(visible("bubble-retry", row("in")));
    // The tick is for own messages; an incoming one shows neither tick nor retry.
    EXPECT_TRUE(visible("message-tick", row("ok")));
    EXPECT_FALSE(visible("message-tick", row("in")));
    QQuickItem* retry = visible("bubble-retry", row("bad"));
    ASSERT_TRUE(retry);
    EXPECT_DOUBLE_EQ(sceneRect(retry).right(), sceneRect(bubbleOf("bad")).right());
    // Retry sits below the bubble and lines up with its right edge, so it takes no room from the
    // text.
    EXPECT_GE(sceneRect(retry).top(), sceneRect(bubbleOf("bad")).bottom() - 0.01);
    pointer->click(centre(retry));
    settle();
    // With the newest first, "in" is row 0, "bad" row 1 and "ok" row 2. Comparing the whole list
    // also shows that one click asks for one retry.
    EXPECT_EQ(screen.retried, QList<int>{1}) << "row 1 counts from the newest message";
}

TEST_F(BubbleRows, AttachmentsTakeTheBubbleShapeAndACaptionCarriesTheMeta) {
    show({{"p1", "me", "", MessageStatus::sent, QStringLiteral("море.jpg")},
          {"p2", "me", "Закат", MessageStatus::read, QStringLiteral("закат.jpg")}});
    QQuickItem* alone = visible("attachment", row("p1"));
    ASSERT_TRUE(alone);
    EXPECT_FALSE(bubbleOf("p1")) << "no caption: only the attachment, which cannot be swiped";
    EXPECT_TRUE(visible("bubble-meta", alone));
    EXPECT_TRUE(visible("message-tick", alone));
    // This bubble is the attachment's own, which bubbleOf passes over, so it is looked up inside
    // the attachment.
    EXPECT_DOUBLE_EQ(sceneRect(visible("bubble", alone)).right(), sceneRect(row("p1")).right());

    QQuickItem* withCaption = visible("attachment", row("p2"));
    ASSERT_TRUE(withCaption);
    EXPECT_FALSE(visible("bubble-meta", withCaption)) << "the caption carries the time";
    EXPECT_FALSE(visible("bubble-tail", withCaption));
    QQuickItem* caption = bubbleOf("p2");
    ASSERT_TRUE(caption);
    EXPECT_TRUE(in(caption, "bubble-meta"));
    EXPECT_TRUE(in(caption, "bubble-tail"));
    // Picture and caption are separate bubbles, stacked with a gap of 2.
    EXPECT_NEAR(sceneRect(caption).top() - sceneRect(visible("bubble", withCaption)).bottom(), 2, 0.01);
}

TEST_F(BubbleRows, SwipingABubbleLeftStartsAReplyToItsMessage) {
    show({{"a1", "ann", "Ответь мне"}, {"a2", "ann", "Пожалуйста"}});
    const QRectF b = sceneRect(bubbleOf("a1"));
    // From the bubble's padding, beside the text.
    const QPointF from(b.left() + 5, b.center().y());
    // The drag goes 120 to the left. Since a1 is the older of the two messages, the reply must
    // name row 1.
    pointer->drag(from, from - QPointF(120, 0), 200);
    settle();
    EXPECT_EQ(screen.replied, QList<int>{1});
}

}  // namespace
}  // namespace orvel::test

#include "chat_screen_bubble_rows_test.moc"
