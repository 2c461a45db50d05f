/*
 * Checks message bubbles at three depths: plain functions fed with numbers and strings, pixels
 * grabbed from a real window, and QML scenes read back by object name. The fixtures build on
 * ChatListScene, whose `root` holds the loaded scene, so a test that loads again first deletes it
 * and sets it to null. Expected sizes rest on a few shared numbers: 0.8 of the row, 44 for the
 * avatar column, 17 * 1.36 for a line. The swipe tests drive the pointer over a page stack and
 * step motion by a fake clock, so offsets are read before and after time is run.
 */
#include <QColor>
#include <QPainter>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <vector>

#include "ChatListScene.h"
#include "chats/bubble/BubbleBackground.h"
#include "chats/bubble/BubbleRules.h"
#include "chats/conversation/LinkifiedText.h"
#include "design/motion/PageStack.h"
#include "support/FakeMotion.h"

namespace orvel::test {
namespace {

using design::BubbleTick;

// The same status is asked twice with only the own flag changed: an own message gets the tick of
// the same name, an incoming one gets none whatever its status says.
TEST(BubbleRules, TickFollowsOwnStatusAndIncomingHasNone) {
    const struct {
        data::MessageStatus status;
        BubbleTick own;
    } cases[] = {
        {data::MessageStatus::pending, BubbleTick::pending},     {data::MessageStatus::sent, BubbleTick::sent},
        {data::MessageStatus::delivered, BubbleTick::delivered}, {data::MessageStatus::read, BubbleTick::read},
        {data::MessageStatus::failed, BubbleTick::failed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chats::bubbleTickFor(c.status, true), c.own);
        EXPECT_EQ(chats::bubbleTickFor(c.status, false), BubbleTick::none);
    }
    // Indexes on both sides of the valid range, -1 and 6, fall back to no tick, so a caller need
    // not check the range first.
    EXPECT_EQ(chats::bubbleTickFromIndex(-1), BubbleTick::none);
    EXPECT_EQ(chats::bubbleTickFromIndex(6), BubbleTick::none);
}

// The meta width is the time label's width plus a fixed allowance: 31.5 + 29 = 60.5 with a mark
// and 31.5 + 10 = 41.5 without. Pending counts as a mark like the others, so the width does not
// jump when the status moves on to read.
TEST(BubbleRules, MetaWidthKeepsRoomForTheMark) {
    EXPECT_DOUBLE_EQ(chats::bubbleMetaWidth(31.5, BubbleTick::read), 31.5 + 29);
    EXPECT_DOUBLE_EQ(chats::bubbleMetaWidth(31.5, BubbleTick::pending), 31.5 + 29);
    EXPECT_DOUBLE_EQ(chats::bubbleMetaWidth(31.5, BubbleTick::none), 31.5 + 10);
}

// The share is 0.8 of the row, taken after the 44 of the avatar column when an incoming message
// shows one: 400 gives 320, or 0.8 * 356 = 284.8 beside an avatar.
TEST(BubbleRules, MaxWidthLeavesTheAvatarColumnOut) {
    EXPECT_DOUBLE_EQ(chats::bubbleMaxWidth(400, true, true), 320);  // own messages never show an avatar
    EXPECT_DOUBLE_EQ(chats::bubbleMaxWidth(400, false, false), 320);
    EXPECT_DOUBLE_EQ(chats::bubbleMaxWidth(400, false, true), 0.8 * 356);
    // A row of 20 is narrower than the avatar column, so 20 - 44 would be negative; the width
    // stops at 0.
    EXPECT_DOUBLE_EQ(chats::bubbleMaxWidth(20, false, true), 0);
}

TEST(BubbleRules, AccessibleLabelNamesWhoWhenAndTheStatusWord) {
    const AppStrings& ru = AppStrings::russian();
    const AppStrings& en = AppStrings::english();
    // An own message ignores the author it is given and says "you". For an incoming one a missing
    // author and an empty name both fall back to the generic word, and no status is read out, so
    // the label ends after the time.
    const struct {
        bool own;
        std::optional<QString> author;
        BubbleTick tick;
        const AppStrings& strings;
        QString label;
    } cases[] = {
        {true, QStringLiteral("Анна"), BubbleTick::read, ru, QStringLiteral("Вы, 12:30, прочитано")},
        {true, std::nullopt, BubbleTick::delivered, ru, QStringLiteral("Вы, 12:30, доставлено")},
        {true, std::nullopt, BubbleTick::pending, en, QStringLiteral("You, 12:30, waiting to send")},
        {true, std::nullopt, BubbleTick::failed, ru, QStringLiteral("Вы, 12:30, не отправлено")},
        {false, QStringLiteral("Анна"), BubbleTick::none, ru, QStringLiteral("Анна, 12:30")},
        {false, std::nullopt, BubbleTick::none, ru, QStringLiteral("Собеседник, 12:30")},
        {false, QString(), BubbleTick::none, en, QStringLiteral("The other person, 12:30")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chats::bubbleAccessibleLabel(c.own, c.author, QStringLiteral("12:30"), c.tick, c.strings), c.label);
}

// The flags after the size are own and tail. Own moves the tight corner to the bottom right,
// incoming to the bottom left, and without a tail that corner stays round as well.
TEST(BubbleOutline, OnlyTheSendersBottomCornerTightensWithTheTail) {
    const QSizeF size(100, 60);
    // A point just inside the rounded corner of radius 18 but outside one of radius 5.
    const QPointF nearBottomRight(98, 58);
    // Both points lie 2 from each edge of their corner. With radius 18 the corner's centre is 16
    // away on both axes, a distance of about 22.6, so the point is outside; with radius 5 it is 3
    // away on both, about 4.2, so the point is inside.
    const QPointF nearBottomLeft(2, 58);
    EXPECT_FALSE(chats::bubbleOutline(size, true, false).contains(nearBottomRight));
    EXPECT_TRUE(chats::bubbleOutline(size, true, true).contains(nearBottomRight));
    EXPECT_FALSE(chats::bubbleOutline(size, true, true).contains(nearBottomLeft));
    EXPECT_TRUE(chats::bubbleOutline(size, false, true).contains(nearBottomLeft));
    EXPECT_FALSE(chats::bubbleOutline(size, false, true).contains(nearBottomRight));
    EXPECT_FALSE(chats::bubbleOutline(size, false, true).contains(QPointF(2, 2)));  // top corners stay round
}

// The largest difference of one colour channel between two images of the same size.
int largestChannelGap(const QImage& a, const QImage& b) {
    // Takes the maximum and not an average, so a single wrong pixel shows. The loops run over the
    // size of `a`, which is why `b` must be at least as large; alpha is not compared, and an empty
    // image gives 0.
    int gap = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            gap = std::max(
                {gap, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return gap;
}

// Gives the drawing tests a suite name of their own; the set-up is all in ChatListScene.
class BubbleSurface : public ChatListScene {};

// The bubble drawn from its stretched patch looks as the surface painted at the bubble's full size,
// wide and tall, one line high, narrow, and smaller than the patch both ways.
TEST_F(BubbleSurface, APatchedBubbleMatchesTheSurfacePaintedWhole) {
    const struct {
        QSizeF size;
        bool own;
        bool tail;
    } cases[] = {
        {{240, 90}, true, true},  {{240, 90}, false, true}, {{240, 37}, false, false},
        {{30, 120}, true, false}, {{24, 20}, false, true},  {{301, 244}, true, false},
    };
    // The window and the reference image are both filled with this colour, so the half-covered
    // pixels along the rounded edge blend with the same background in both.
    const QColor page(250, 248, 240);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " own " << c.own);
        QQuickWindow window;
        window.setColor(page);
        window.resize(360, 280);
        chats::BubbleBackground bubble(window.contentItem());
        bubble.setPosition({20, 10});
        bubble.setSize(c.size);
        bubble.setColor(QColor(214, 240, 255));
        bubble.setOwn(c.own);
        bubble.setTail(c.tail);
        window.show();
        // A window that is not yet exposed may have nothing rendered to grab.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Both images use RGB32, so the comparison is between opaque pixels of one format.
        const QImage grabbed = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        // The grab is in device pixels while the bubble is placed in logical ones. The reference
        // takes the grab's size and scales its painter by the ratio.
        const qreal ratio = window.effectiveDevicePixelRatio();
        QImage whole(grabbed.size(), QImage::Format_RGB32);
        whole.fill(page);
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before the pixels are read.
            QPainter painter(&whole);
            painter.scale(ratio, ratio);
            // Moving after scaling keeps the offset in logical units: at a ratio of 2, (20, 10)
            // lands on pixel (40, 20), where the window draws the bubble.
            painter.translate(20, 10);
            bubble.painter().paint(painter, c.size);
        }
        // Two levels out of 255 allow for rounding where edges are blended; a patch stretched
        // through its corners would differ by far more.
        EXPECT_LE(largestChannelGap(grabbed, whole), 2);
        // The bubble's colour fills its middle and the page shows past its corners.
        const QPointF middle(20 + c.size.width() / 2, 10 + c.size.height() / 2);
        EXPECT_EQ(QColor(grabbed.pixel((middle * ratio).toPoint())), QColor(214, 240, 255));
        // The bubble's own top left point lies outside its rounded corner, so the page colour must
        // be there. This catches a patch that fills its whole rectangle.
        EXPECT_EQ(QColor(grabbed.pixel((QPointF(20, 10) * ratio).toPoint())), page);
    }
}

// Bubbles of one colour, shape, size and pixel ratio share one drawn patch; any difference draws its own.
TEST_F(BubbleSurface, BubblesOfOneKindShareOnePatch) {
    const chats::BubbleSurfacePainter base{QColor(214, 240, 255), true, true};
    const QSizeF size = chats::bubblePatchDrawnSize({240, 90});
    const QImage shared = chats::sharedBubblePatch(base, size, 2.0);
    // Images that share one block of pixels have the same cache key, so equal keys prove that the
    // second call drew nothing new. Comparing the images with == looks at the pixels and proves
    // only that they look alike.
    EXPECT_EQ(chats::sharedBubblePatch(base, size, 2.0).cacheKey(), shared.cacheKey());
    EXPECT_EQ(shared, chats::bubblePatch(base, size, 2.0));
    // Each entry changes one part of what identifies a patch and leaves the rest as in the base,
    // so a part forgotten in the lookup fails under its own name.
    const struct {
        const char* what;
        chats::BubbleSurfacePainter surface;
        QSizeF size;
        qreal ratio;
    } others[] = {
        {"colour", {QColor(255, 255, 255), true, true}, size, 2.0},
        {"side", {base.color, false, true}, size, 2.0},
        {"tail", {base.color, true, false}, size, 2.0},
        {"size", base, chats::bubblePatchDrawnSize({24, 20}), 2.0},
        {"ratio", base, size, 1.0},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.what);
        const QImage own = chats::sharedBubblePatch(o.surface, o.size, o.ratio);
        EXPECT_NE(own.cacheKey(), shared.cacheKey());
        // A patch of its own is not enough: it must also have the pixels that drawing it directly
        // gives, or the lookup could hand out a picture of another kind.
        EXPECT_EQ(own, chats::bubblePatch(o.surface, o.size, o.ratio));
    }
}

// Loads one MessageBubble in a row 400 wide and measures its parts through the object names the
// QML gives them.
class MessageBubbleScene : public ChatListScene {
protected:
    // The props are pasted into the QML source as they are, so strings need their own quotes and a
    // line break has to arrive as a backslash and an n. They come after the width and are parsed
    // as part of the bubble, which lets a test declare extra properties on it.
    QQuickItem* bubble(const QByteArray& props) {
        load("Item { MessageBubble { objectName: \"mb\"; width: 400; " + props + " } }");
        return item("mb");
    }
    // The named item must exist in the loaded scene, as it is used without a check.
    double width(const char* name) { return item(name)->width(); }
};

TEST_F(MessageBubbleScene, ShortTextKeepsRoomForTheMetaOnItsLine) {
    // The allowance is what the meta row adds to the time label: 29 with a mark, 10 without, as in
    // the width rule tested above.
    struct Case {
        QByteArray props;
        double allowance;
    };
    for (const Case& c : {Case{"own: true; tick: BubbleTick.Read", 29}, Case{"own: true; tick: BubbleTick.None", 10},
                          Case{"own: false", 10}}) {
        SCOPED_TRACE(c.props.constData());
        bubble("text: \"Ок\"; timeLabel: \"12:30\"; " + c.props);
        const double text = item("message-text")->width();
        const double time = item("message-time")->width();
        EXPECT_DOUBLE_EQ(item("mb")->property("metaWidth").toDouble(), time + c.allowance);
        // A short text and its meta share one line, so the bubble is the sum of its parts: 13
        // before the text, the text, the time with its allowance, and 12 after.
        EXPECT_NEAR(width("bubble"), 13 + text + time + c.allowance + 12, 0.01);
        EXPECT_EQ(item("message-tick")->isVisible(), c.allowance == 29);
        // The next round loads a new scene, so the old one goes first; otherwise item() could
        // still be asked about the previous bubble.
        delete root;
        root = nullptr;
    }
}

TEST_F(MessageBubbleScene, OwnBubblesStandRightWithTheTailBeyondTheEdge) {
    bubble("text: \"Привет\"; timeLabel: \"09:05\"; own: true; tick: BubbleTick.Sent; tail: true");
    const QRectF b = sceneRect(item("bubble"));
    const QRectF t = sceneRect(item("bubble-tail"));
    // The bubble's right edge stands flush with the row at 400, and the tail reaches 8 further, to
    // 408, outside the item's own width.
    EXPECT_DOUBLE_EQ(b.right(), 400);
    EXPECT_DOUBLE_EQ(t.right(), b.right() + 8);
    EXPECT_DOUBLE_EQ(t.bottom(), b.bottom());
    EXPECT_TRUE(item("bubble-tail")->property("mirrored").toBool());
    EXPECT_EQ(item("bubble")->property("color").value<QColor>(), design::OrvelTheme::instance()->colors().ownBubble);
}

TEST_F(MessageBubbleScene, IncomingBubbleWithAvatarLeavesTheAvatarColumn) {
    bubble(
        "text: \"Привет\"; timeLabel: \"09:05\"; tail: true; authorName: \"Анна\"; "
        "authorAvatar: Component { Rectangle { objectName: \"face\"; width: 32; height: 32 } }");
    const QRectF b = sceneRect(item("bubble"));
    // The avatar is 32 wide but the column takes 44, so the bubble starts at 44 and its tail
    // reaches back into the column to 36.
    EXPECT_DOUBLE_EQ(b.left(), 44);
    EXPECT_DOUBLE_EQ(sceneRect(item("bubble-tail")).left(), 44 - 8);
    ASSERT_NE(item("face"), nullptr);
    EXPECT_DOUBLE_EQ(sceneRect(item("face")).bottom(), b.bottom());
    EXPECT_TRUE(visible("author-name"));
    // The row's share is taken from what the column leaves: 0.8 * 356 = 284.8, with a hundredth
    // for rounding.
    EXPECT_LE(b.width(), 0.8 * (400 - 44) + 0.01);
}

TEST_F(MessageBubbleScene, AuthorLineNeverShowsOnOwnMessages) {
    bubble("text: \"Да\"; timeLabel: \"09:05\"; own: true; authorName: \"Анна\"");
    EXPECT_FALSE(visible("author-name"));
}

TEST_F(MessageBubbleScene, FailedMessageOffersRetryOnlyWithAnAction) {
    // Without an action the failure is still marked, but no button is offered that would do
    // nothing.
    bubble("text: \"Да\"; timeLabel: \"09:05\"; own: true; tick: BubbleTick.Failed");
    EXPECT_TRUE(visible("message-tick"));
    EXPECT_FALSE(visible("bubble-retry"));
    delete root;
    root = nullptr;

    // The counter is a property of the bubble itself, so the action can raise it and the test can
    // read it back from the item "mb".
    bubble(
        "property int retried: 0\n text: \"Да\"; timeLabel: \"09:05\"; own: true; tick: BubbleTick.Failed; "
        "retryAction: function() { retried += 1 }");
    QQuickItem* retry = visible("bubble-retry");
    ASSERT_NE(retry, nullptr);
    EXPECT_GE(retry->height(), 36);
    EXPECT_DOUBLE_EQ(sceneRect(retry).right(), sceneRect(item("bubble")).right());
    pointer->click(centre(retry));
    EXPECT_EQ(item("mb")->property("retried").toInt(), 1);
}

TEST_F(MessageBubbleScene, LongTextWrapsWithinTheShareOfTheRow) {
    bubble("text: \"" + QByteArray("слово ").repeated(40) +
           "\"; timeLabel: \"09:05\"; own: true; tick: BubbleTick.Read");
    EXPECT_LE(width("bubble"), 320 + 0.01);
    // More than two lines of 17 * 1.36 = 23.12 each, that is above 46.24, proves that the text
    // wrapped and was not just cut at the limit.
    EXPECT_GT(item("message-text")->height(), 17 * 1.36 * 2);
    // The meta row sits inside the bubble, under the text's last line or on it.
    const QRectF meta = sceneRect(item("bubble-meta"));
    const QRectF b = sceneRect(item("bubble"));
    // The meta row keeps fixed insets from the bubble's corner, 12 from the right and 9 from the
    // bottom, however many lines the text has.
    EXPECT_DOUBLE_EQ(meta.right(), b.right() - 12);
    EXPECT_DOUBLE_EQ(meta.bottom(), b.bottom() - 9);
}

TEST_F(MessageBubbleScene, MarkupInTheTextIsShownAsText) {
    bubble("text: \"<b>жирный</b>\"; timeLabel: \"09:05\"");
    QQuickItem* text = item("message-text");
    QString shown;
    // The text property may hold the rich form, so the characters are asked for through getText
    // over the full length. Had the tags been taken as markup, only the word between them would
    // come back.
    ASSERT_TRUE(QMetaObject::invokeMethod(text, "getText", Q_RETURN_ARG(QString, shown), Q_ARG(int, 0),
                                          Q_ARG(int, text->property("length").toInt())));
    EXPECT_EQ(shown, QStringLiteral("<b>жирный</b>"));
}

TEST_F(MessageBubbleScene, BodyLinesKeepTheirLineHeight) {
    bubble("text: \"раз\\nдва\\nтри\"; timeLabel: \"09:05\"");
    // Three lines at 23.12 make 69.36; the break in the source becomes a real one when QML reads
    // the string.
    EXPECT_NEAR(item("message-text")->height(), 3 * 17 * 1.36, 1.0);
}

// A bubble given another text, as a row of the list is when its delegate is used again, comes out
// as a bubble made for that text: wrapped to the room or as wide as its widest line, its last line
// measured anew.
TEST_F(MessageBubbleScene, ANewTextFitsAsABubbleMadeForIt) {
    // What a bubble's layout comes down to. Two bubbles with equal shapes are taken as laid out
    // alike, including whether the meta fits on the last line.
    struct Shape {
        double textWidth;
        double textHeight;
        double bubbleWidth;
        double lastLine;
        bool metaOnLastLine;
    };
    // As QML writes them, and as the text they stand for.
    const QByteArray written[] = {QByteArray("слово ").repeated(40), "Ок", "раз\\nдва, три, четыре\\nпять",
                                  "Встретимся завтра у вокзала в восемь, не опаздывай пожалуйста"};
    // setProperty hands the string over without QML reading its escapes, so the written backslash
    // and n are turned into a real line break here.
    std::vector<QString> texts;
    for (const QByteArray& w : written)
        texts.push_back(QString::fromUtf8(w).replace(QLatin1String("\\n"), QLatin1String("\n")));
    auto shape = [&] {
        return Shape{width("message-text"), item("message-text")->height(), width("bubble"),
                     item("mb")->property("lastLineWidth").toDouble(), item("mb")->property("metaOnLastLine").toBool()};
    };
    // The reference shapes come from bubbles freshly made with each text, before any bubble is
    // used again.
    std::vector<Shape> made;
    for (const QByteArray& w : written) {
        bubble("text: \"" + w + "\"; timeLabel: \"09:05\"; own: true; tick: BubbleTick.Read");
        made.push_back(shape());
        delete root;
        root = nullptr;
    }
    // The long text fills the room it is given, so its width stands for the widest a text can be
    // here.
    const double room = made[0].textWidth;
    EXPECT_GT(made[0].textHeight, 17 * 1.36 * 2) << "the long text wraps";
    EXPECT_LT(made[1].textWidth, room / 4);
    EXPECT_LT(made[2].textWidth, room) << "no line of the three wraps";
    EXPECT_NEAR(made[2].textHeight, 3 * 17 * 1.36, 1.0);

    bubble("timeLabel: \"09:05\"; own: true; tick: BubbleTick.Read");
    // The second pass matters for the first text: in the first pass it follows an empty bubble, in
    // the second it follows the last text, so a size left over from a shorter text would show.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(texts[i].toStdString());
            item("mb")->setProperty("text", texts[i]);
            const Shape now = shape();
            EXPECT_DOUBLE_EQ(now.textWidth, made[i].textWidth);
            EXPECT_DOUBLE_EQ(now.textHeight, made[i].textHeight);
            EXPECT_DOUBLE_EQ(now.bubbleWidth, made[i].bubbleWidth);
            EXPECT_DOUBLE_EQ(now.lastLine, made[i].lastLine);
            EXPECT_EQ(now.metaOnLastLine, made[i].metaOnLastLine);
        }
}

// A text that needs no rich form is laid out as plain text, line for line as its rich form would be:
// the same lines, the same height, the same characters.
TEST_F(MessageBubbleScene, PlainTextLaysOutAsItsRichFormWould) {
    const char* const texts[] = {"Ок", "раз\nдва\n\nтри", "  пробелы   внутри  и по краям ",
                                 "слово слово слово слово слово слово слово слово слово слово слово слово",
                                 "<b>не разметка</b> &amp; \tтабуляция"};
    for (const char* written : texts) {
        SCOPED_TRACE(written);
        // Made with another text first, as a row used again is.
        load(
            "Item { ChatMessageText { objectName: \"t\"; room: 240; lineHeight: 23.12; font.pixelSize: 17; "
            "body: \"до\" } }");
        QQuickItem* text = item("t");
        ASSERT_TRUE(text);
        const QString body = QString::fromUtf8(written);
        text->setProperty("body", body);
        // The document the item really lays out, to be set against one built by hand from the
        // model's html.
        const QTextDocument* shown = text->property("textDocument").value<QQuickTextDocument*>()->textDocument();
        chats::LinkifiedTextModel model;
        model.setText(body);
        model.setLineHeight(23.12);
        // If the model wanted the rich form for this text, the test would compare rich with rich
        // and prove nothing.
        ASSERT_FALSE(model.needsRichText());
        QTextDocument rich;
        // Font, margin, text option and width all decide where lines break, so the reference
        // copies them from the shown document; only the form of the text then differs.
        rich.setDefaultFont(shown->defaultFont());
        rich.setDocumentMargin(shown->documentMargin());
        rich.setDefaultTextOption(shown->defaultTextOption());
        rich.setTextWidth(shown->textWidth());
        rich.setHtml(model.html());
        EXPECT_EQ(shown->toPlainText(), rich.toPlainText());
        EXPECT_DOUBLE_EQ(shown->size().height(), rich.size().height());
        EXPECT_DOUBLE_EQ(shown->idealWidth(), rich.idealWidth());
        EXPECT_EQ(shown->blockCount(), rich.blockCount());
        // Equal heights alone could hide a break in another place, so the wrapped lines of the
        // first block are counted as well.
        EXPECT_EQ(shown->firstBlock().layout()->lineCount(), rich.firstBlock().layout()->lineCount());
        delete root;
        root = nullptr;
    }
    // Links, a cut, room after the text and line breaks of other kinds keep the rich form.
    for (const QString& text :
         {QStringLiteral("см. http://x.ru"), QStringLiteral("а\r\nб"), QStringLiteral("конец\n"),
          QStringLiteral("а\u2029б"), QStringLiteral("я").repeated(chats::kBubblePageLength + 1)}) {
        // Each text has one reason to need the rich form. The last is a single character longer
        // than a page, the smallest length that gets cut.
        chats::LinkifiedTextModel model;
        model.setLinksEnabled(true);
        model.setText(text);
        EXPECT_TRUE(model.needsRichText()) << text.left(20).toStdString();
    }
    chats::LinkifiedTextModel roomy;
    roomy.setText(QStringLiteral("текст"));
    // Plain words with no link or break still need the rich form once room is asked for after
    // them.
    roomy.setTrailingRoom(3);
    EXPECT_TRUE(roomy.needsRichText());
}

TEST_F(MessageBubbleScene, EntitiesAreTappableOnlyWithAnEntityAction) {
    bubble("text: \"see http://x.ru\"; timeLabel: \"09:05\"");
    // Without an action the address stays plain text: no entity link is written, so there is
    // nothing to tap.
    EXPECT_FALSE(item("message-text")->property("text").toString().contains(QLatin1String("entity:0")));
    delete root;
    root = nullptr;

    bubble(
        "property string tapped\n text: \"see http://x.ru\"; timeLabel: \"09:05\"; "
        "entityAction: function(entity) { tapped = entity.uri }");
    QQuickItem* text = item("message-text");
    EXPECT_TRUE(text->property("text").toString().contains(QLatin1String("entity:0")));
    // Raises the signal directly instead of clicking. The link carries only the entity's index,
    // and the bubble must turn "entity:0" back into the entity before calling the action.
    QMetaObject::invokeMethod(text, "linkActivated", Q_ARG(QString, QStringLiteral("entity:0")));
    EXPECT_EQ(item("mb")->property("tapped").toString(), QStringLiteral("http://x.ru"));
}

}  // namespace
}  // namespace orvel::test

namespace orvel::test {
namespace {

// A message with a link, swiped to reply, on a page that can be swiped back, with real mouse drags.
constexpr const char* kSwipeScene = R"(
PageStackView {
    initialPage: Component {
        Item {
            objectName: "home"
            property int replies: 0
            property string tapped
            SwipeToReply {
                objectName: "homeReply"
                y: 100
                width: 400
                height: homeBubble.implicitHeight
                onReplied: parent.replies++
                MessageBubble {
                    id: homeBubble
                    width: 400
                    text: "see http://x.ru and more words here"
                    timeLabel: "09:05"
                    entityAction: function(entity) { parent.parent.tapped = entity.uri }
                }
            }
        }
    }
    property Component page: Component {
        Item {
            id: page
            objectName: "page"
            property int replies: 0
            property string tapped
            SwipeToReply {
                objectName: "reply"
                y: 100
                width: 400
                height: bubble.implicitHeight
                onReplied: page.replies++
                MessageBubble {
                    id: bubble
                    width: 400
                    text: "see http://x.ru and more words here"
                    timeLabel: "09:05"
                    entityAction: function(entity) { page.tapped = entity.uri }
                }
            }
        }
    }
}
)";

// Runs the scene above with its stack of pages. The home page and the pushed page hold the same
// message, but only the pushed one can be swiped back, which is what the tests compare.
class SwipedMessage : public ChatListScene {
protected:
    void SetUp() override {
        ASSERT_TRUE(load(kSwipeScene));
        stack = root->property("stack").value<design::PageStack*>();
        ASSERT_TRUE(stack);
    }
    // Running the clock for 1000 lets the push finish, so positions taken afterwards are those of
    // a page at rest.
    void openPage() {
        route = stack->pushPage(root->property("page").value<QQmlComponent*>());
        time.run(1000);
        settle();
    }
    // The middle of the link's characters in the message text under `under`.
    QPointF onLink(QQuickItem* under) {
        QQuickItem* text = visible("message-text", under);
        QRectF at;
        QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, at), Q_ARG(int, 9));
        return text->mapToScene(at.center());
    }
    // Looks the page up among the visible items, so it cannot be used for a page that has been
    // popped.
    int count(const char* page, const char* name) { return visible(page)->property(name).toInt(); }

    // As members, the fake clock and the haptics exist before SetUp loads the scene.
    FakeMotion time;
    RecordingHaptics haptics;
    design::PageStack* stack = nullptr;
    // Set by openPage() and null until then; the home page's test never uses it.
    design::PageRoute* route = nullptr;
};

TEST_F(SwipedMessage, ALeftwardDragFromALinkRepliesAndATapStillOpensIt) {
    openPage();
    QQuickItem* page = visible("page");
    const QPointF link = onLink(page);
    ASSERT_TRUE(visible("message-text", page)->contains(visible("message-text", page)->mapFromScene(link)));
    pointer->drag(link, link - QPointF(100, 0), 300, 125, 20);
    settle();
    EXPECT_EQ(count("page", "replies"), 1);
    EXPECT_EQ(page->property("tapped").toString(), QString()) << "a drag is no tap";
    // The offset is read before the clock runs, while the message is still displaced; after the
    // run below it must be back at exactly 0.
    EXPECT_LT(visible("reply")->property("offset").toDouble(), 0.0) << "the message followed the finger";
    time.run(1000);
    EXPECT_EQ(visible("reply")->property("offset").toDouble(), 0.0);

    // A tap after the drag shows that the swipe left the link working and that a tap counts as no
    // further reply.
    pointer->click(link);
    settle();
    EXPECT_EQ(page->property("tapped").toString(), QStringLiteral("http://x.ru"));
    EXPECT_EQ(count("page", "replies"), 1);
    EXPECT_FALSE(route->popped());
}

TEST_F(SwipedMessage, ARightwardDragFromALinkGoesToTheSwipeBackAndNeverMovesTheMessage) {
    openPage();
    QQuickItem* page = visible("page");
    const QPointF link = onLink(page);
    // The last argument leaves the button down, so the offset can be checked in mid-drag; the
    // release follows as a separate step.
    pointer->drag(link, link + QPointF(250, 0), 250, 125, 0, false);
    EXPECT_EQ(visible("reply")->property("offset").toDouble(), 0.0);
    pointer->release(link + QPointF(250, 0));
    time.run(1000);
    EXPECT_TRUE(route->popped());
    EXPECT_EQ(page->property("tapped").toString(), QString());
    // Read through the pointer taken earlier, since count() finds only visible pages and this one
    // has been popped.
    EXPECT_EQ(page->property("replies").toInt(), 0);
}

TEST_F(SwipedMessage, ARightwardDragThatNothingTakesStaysWithTheTextAndMovesNothing) {
    // The first page cannot be swiped back: nothing around the message takes a drag to the right.
    QQuickItem* home = visible("home");
    const QPointF link = onLink(home);
    pointer->drag(link, link + QPointF(120, 0), 300, 125);
    settle();
    EXPECT_EQ(visible("homeReply")->property("offset").toDouble(), 0.0);
    EXPECT_EQ(count("home", "replies"), 0);
    EXPECT_EQ(home->property("tapped").toString(), QString());
    // With no swipe to claim it, the drag reaches the text item and selects characters, while the
    // link under its start stays untapped.
    EXPECT_FALSE(visible("message-text", home)->property("selectedText").toString().isEmpty())
        << "the drag selected text";
    // A leftward drag on the same message still replies.
    pointer->drag(link, link - QPointF(100, 0), 300, 125, 20);
    settle();
    EXPECT_EQ(count("home", "replies"), 1);
}

}  // namespace
}  // namespace orvel::test
