/*
 * Paints the kit's small drawings into images and judges them by their pixels, sizes and
 * placement. The helpers leave a transparent margin around a drawing, so strokes at the edge are
 * not cut off. Checks on colour mostly look at opaque pixels or points well inside a shape,
 * because smoothed edges blend. The last groups cover when a painter asks to be redrawn, how an
 * item follows its state and how a photo is fitted to its box.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ImageTesting.h"
#include "design/glyphs/GlyphDots.h"
#include "design/painters/BadgePainters.h"
#include "design/painters/PainterItems.h"
#include "design/painters/PhotoPainter.h"
#include "design/theme/KitFonts.h"

using namespace orvel::design;
using orvel::test::connectedShapes;
using orvel::test::differingPixels;
using orvel::test::paintedPixels;
using orvel::test::paintImage;

namespace {

// Three clearly different colours, so a pixel tells which of them the painter used.
const QColor kInk(0x28, 0x5C, 0x4A);
const QColor kDanger(0x9A, 0x24, 0x1C);
const QColor kAccent(0x2F, 0x6F, 0xE4);

QImage mark(BubbleTick tick, int scale = 1) {
    const DeliveryMarkPainter painter{tick, kInk, kDanger, kAccent};
    // The image is the scaled size rounded up plus 2 pixels: a 16 by 10 mark at scale 4 gets 66 by
    // 42.
    const QSizeF size = painter.size();
    return paintImage(QSize(int(std::ceil(size.width() * scale)) + 2, int(std::ceil(size.height() * scale)) + 2),
                      [&](QPainter& p) {
                          p.scale(scale, scale);
                          painter.paint(p);
                      });
}

QImage arc(double progress) {
    // The box of 32 starts at 4, so the ring's centre is at (20, 20) and its right and bottom
    // edges are at 36. The pixel checks below rely on these numbers.
    return paintImage(QSize(40, 40), [&](QPainter& p) {
        p.translate(4, 4);
        ProgressArcPainter{progress, Qt::black}.paint(p, QSizeF(32, 32));
    });
}

}  // namespace

TEST(DeliveryMark, TickCountFollowsTheState) {
    struct Case {
        BubbleTick tick;
        int shapes;
    };
    const Case cases[] = {
        {BubbleTick::none, 1}, {BubbleTick::sent, 1}, {BubbleTick::delivered, 2}, {BubbleTick::read, 2}};
    for (const Case& c : cases) {
        // All four states share one size, so a bubble's layout does not shift as its message moves
        // from sent to read.
        EXPECT_EQ((DeliveryMarkPainter{c.tick, kInk, kDanger}.size()), QSizeF(16, 10));
        // Enlarged four times, so that smoothed edges are less likely to join two neighbouring
        // ticks into one shape.
        EXPECT_EQ(connectedShapes(mark(c.tick, 4)), c.shapes) << int(c.tick);
    }
    // A state of none is drawn exactly like sent, with one tick; it does not leave the place
    // empty.
    EXPECT_EQ(differingPixels(mark(BubbleTick::sent), mark(BubbleTick::none)), 0);
    // Read is the same two ticks in the accent colour: told apart from delivered at a glance.
    const QImage read = mark(BubbleTick::read);
    EXPECT_GT(differingPixels(read, mark(BubbleTick::delivered)), 10);
    // Partly transparent edge pixels are skipped, as their stored colour is rounded and need not
    // equal the accent.
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
            if (const QColor c = QColor::fromRgba(read.pixel(x, y)); c.alpha() == 255)
                EXPECT_EQ(c.rgb(), kAccent.rgb());
}

TEST(DeliveryMark, PendingIsTheClockGlyphAndFailedIsADangerMark) {
    EXPECT_EQ((DeliveryMarkPainter{BubbleTick::pending, kInk, kDanger}.size()), QSizeF(13, 13));
    // 15 by 15 is what mark() makes for a size of 13 plus its 2 spare pixels, so the images can be
    // compared directly.
    const QImage clock = paintImage(
        QSize(15, 15), [](QPainter& p) { paintGlyph(p, QSizeF(13, 13), glyphDots(QStringLiteral("clock")), kInk); });
    EXPECT_EQ(differingPixels(mark(BubbleTick::pending), clock), 0);

    // Loaded before the failed mark is painted; if that fails, the test stops here and not at a
    // puzzling pixel count.
    ASSERT_TRUE(loadKitFonts());
    const QImage failed = mark(BubbleTick::failed, 1);
    // Without this count the colour loop below would also pass on an empty image.
    EXPECT_GT(paintedPixels(failed, 128), 5);
    for (int y = 0; y < failed.height(); ++y)
        for (int x = 0; x < failed.width(); ++x) {
            const QColor c = QColor::fromRgba(failed.pixel(x, y));
            if (c.alpha() == 255) {
                EXPECT_EQ(c.rgb(), kDanger.rgb());
            }
        }
    EXPECT_DOUBLE_EQ((DeliveryMarkPainter{BubbleTick::failed, kInk, kDanger}.size().height()), 13);
}

TEST(ProgressArc, ClampsAndSweepsClockwiseFromTwelve) {
    // Progress outside 0 to 1 is held at the nearer end: 1.5 draws a full ring and -0.2 nothing.
    EXPECT_EQ(differingPixels(arc(1.5), arc(1.0)), 0);
    EXPECT_EQ(differingPixels(arc(-0.2), arc(0.0)), 0);
    EXPECT_EQ(paintedPixels(arc(0.0)), 0);
    // Half way: the right half of the ring only.
    const QImage half = arc(0.5);
    EXPECT_GT(paintedPixels(half), 50);
    // The ring's centre column is 20. Stopping at column 16 leaves room for the stroke's own width
    // at twelve and six o'clock.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 17; ++x) EXPECT_EQ(qAlpha(half.pixel(x, y)), 0) << x << "," << y;
    // A quarter reaches three o'clock but not six.
    const QImage quarter = arc(0.25);
    // (36, 20) is three o'clock on the ring and (20, 36) is six, which a clockwise quarter must
    // not reach.
    EXPECT_GT(qAlpha(quarter.pixel(36, 20)), 100);
    EXPECT_EQ(qAlpha(quarter.pixel(20, 36)), 0);
    EXPECT_EQ(qAlpha(quarter.pixel(20, 37)), 0);
}

TEST(CheckBadge, RosetteInColorWithAWhiteCheck) {
    const QColor blue(0x3C, 0x6F, 0xC4);
    // At 48 pixels one unit of the badge's drawing is 2 pixels, so the check's corner at (11,
    // 14.6) lands at about (22, 29).
    const QImage badge = paintImage(QSize(48, 48), [&](QPainter& p) { CheckBadgePainter{blue}.paint(p, 48); });
    EXPECT_EQ(QColor::fromRgba(badge.pixel(24, 8)).rgb(), blue.rgb());    // upper lobe
    EXPECT_EQ(QColor::fromRgba(badge.pixel(22, 29)).rgb(), 0xFFFFFFFFu);  // the check's corner (11, 14.6)
    EXPECT_EQ(qAlpha(badge.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(badge.pixel(46, 46)), 0);
}

TEST(BubbleTail, MirroredIsTheFlippedTail) {
    const QSize size(10, 15);
    const QImage plain = paintImage(size, [&](QPainter& p) {
        BubbleTailPainter{Qt::black, false}.paint(p, QSizeF(size));
    });
    const QImage mirrored = paintImage(size, [&](QPainter& p) {
        BubbleTailPainter{Qt::black, true}.paint(p, QSizeF(size));
    });
    EXPECT_GT(paintedPixels(plain), 40);
    // Up to two pixels may differ, as smoothing need not come out the same on both sides.
    EXPECT_LE(differingPixels(mirrored, plain.mirrored(true, false), 8), 2);
    // (9, 14) is the bottom right pixel of a 10 by 15 image; mirrored, it becomes (0, 14).
    EXPECT_GT(qAlpha(plain.pixel(9, 14)), 200) << "the square corner sits on the right";
    EXPECT_GT(qAlpha(mirrored.pixel(0, 14)), 200);
}

TEST(Watermark, RowsCoverEveryCornerAtAnySize) {
    ASSERT_TRUE(loadKitFonts());
    const WatermarkPainter painter{QStringLiteral("+7 900 123-45-67")};
    for (QSize size : {QSize(160, 120), QSize(640, 360), QSize(1600, 1000)}) {
        const QImage image = paintImage(size, [&](QPainter& p) { painter.paint(p, QSizeF(size)); });
        const int corner = 150;
        const QRect corners[] = {{0, 0, corner, corner},
                                 {size.width() - corner, 0, corner, corner},
                                 {0, size.height() - corner, corner, corner},
                                 {size.width() - corner, size.height() - corner, corner, corner}};
        for (const QRect& r : corners) {
            // At 160 by 120 the lower squares begin at y = 120 - 150 = -30, so each square is cut
            // to the image before copying.
            const QImage part = image.copy(r.intersected(image.rect()));
            EXPECT_GT(paintedPixels(part), 10)
                << size.width() << "x" << size.height() << " at " << r.x() << "," << r.y();
        }
        // Faint white text only.
        for (int y = 0; y < size.height(); y += 7)
            for (int x = 0; x < size.width(); x += 7) EXPECT_LE(qAlpha(image.pixel(x, y)), 0x41);
    }
}

TEST(BottomFade, FadesTheLast32PixelsOrTheWholeShortList) {
    auto faded = [](int height) {
        QImage image = orvel::test::blankImage(QSize(4, height), Qt::black);
        QPainter p(&image);
        applyBottomFade(p, QRectF(0, 0, 4, height));
        // Ended by hand, because the image is returned while the painter is still in scope.
        p.end();
        return image;
    };
    const QImage tall = faded(200);
    EXPECT_EQ(qAlpha(tall.pixel(1, 0)), 255);
    // The fade of a 200 pixel list begins at 168: row 166 is still solid, 184 is half way and 199
    // nearly gone.
    EXPECT_GE(qAlpha(tall.pixel(1, 166)), 250);
    EXPECT_NEAR(qAlpha(tall.pixel(1, 184)), 128, 12);
    EXPECT_LE(qAlpha(tall.pixel(1, 199)), 10);
    const QImage shortList = faded(20);
    EXPECT_GE(qAlpha(shortList.pixel(1, 0)), 240);
    // A list of 20 pixels is shorter than the fade, so the fade spans its whole height and is half
    // way at row 10.
    EXPECT_NEAR(qAlpha(shortList.pixel(1, 10)), 128, 16);
    EXPECT_EQ(bottomFadeShader(QRectF(0, 0, 4, 32)).stops().size(), 2);
    // A height that is not a number must not reach the gradient's stops: they stay opaque and the
    // list is not faded.
    const auto nanStops = bottomFadeShader(QRectF(0, 0, 4, std::nan(""))).stops();
    for (const auto& stop : nanStops) EXPECT_EQ(stop.second.alpha(), 255);
}

TEST(PainterRepaint, NewInstancesRepaintOnlyWhenTheDrawingChanges) {
    EXPECT_FALSE((TicksPainter{Qt::red, false}.shouldRepaint(TicksPainter{Qt::red, false})));
    EXPECT_TRUE((TicksPainter{Qt::blue, false}.shouldRepaint(TicksPainter{Qt::red, false})));
    EXPECT_TRUE((TicksPainter{Qt::red, true}.shouldRepaint(TicksPainter{Qt::red, false})));
    EXPECT_FALSE((CheckBadgePainter{Qt::red}.shouldRepaint(CheckBadgePainter{Qt::red})));
    EXPECT_TRUE((ProgressArcPainter{0.4, Qt::red}.shouldRepaint(ProgressArcPainter{0.3, Qt::red})));
    // 1.5 and 1.2 are both held at a full ring, so the picture is the same and no repaint is due.
    EXPECT_FALSE((ProgressArcPainter{1.5, Qt::red}.shouldRepaint(ProgressArcPainter{1.2, Qt::red})));
    EXPECT_TRUE((WatermarkPainter{QStringLiteral("a")}.shouldRepaint(WatermarkPainter{QStringLiteral("b")})));
    EXPECT_FALSE((WatermarkPainter{QStringLiteral("a")}.shouldRepaint(WatermarkPainter{QStringLiteral("a")})));
}

TEST(PainterItems, DeliveryMarkSizesItselfToItsState) {
    DeliveryMarkItem item;
    item.setTick(int(BubbleTick::pending));
    EXPECT_DOUBLE_EQ(item.implicitWidth(), 13);
    item.setTick(int(BubbleTick::read));
    EXPECT_DOUBLE_EQ(item.implicitWidth(), 16);
    EXPECT_DOUBLE_EQ(item.implicitHeight(), 10);
    // Connected after the first changes, so only the two calls below are counted. Setting the
    // state it already has must stay silent.
    int changes = 0;
    QObject::connect(&item, &DeliveryMarkItem::changed, [&] { ++changes; });
    item.setTick(int(BubbleTick::read));
    EXPECT_EQ(changes, 0);
    item.setTick(int(BubbleTick::sent));
    EXPECT_EQ(changes, 1);
}

TEST(PhotoPainter, CoversOrFitsTheBoxCentred) {
    // Covering takes the larger scale: 40 by 10 in 20 by 20 is doubled to 80 by 20 and starts at
    // (20 - 80) / 2 = -30. Fitting takes the smaller, 0.5, giving 20 by 5 at y = 7.5. An empty
    // picture or box gives an empty rectangle.
    struct Case {
        QSizeF image, box;
        bool cover;
        QRectF place;
    } cases[] = {
        {{40, 10}, {20, 20}, true, {-30, 0, 80, 20}},  // wide: cropped at left and right
        {{10, 40}, {20, 20}, true, {0, -30, 20, 80}},  // tall: cropped at top and bottom
        {{40, 10}, {20, 20}, false, {0, 7.5, 20, 5}},  // fitted, with bars above and below
        {{10, 10}, {20, 40}, false, {0, 10, 20, 20}}, {{0, 10}, {20, 20}, true, {}}, {{10, 10}, {0, 20}, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhotoPainter::placement(c.image, c.box, c.cover), c.place) << c.image.width() << c.cover;
}

TEST(PhotoPainter, DrawsOnlyThePartThatFallsInTheBox) {
    QImage halves(40, 10, QImage::Format_ARGB32_Premultiplied);
    halves.fill(Qt::red);
    // The temporary painter ends with this statement, so the picture is free again before it is
    // drawn from.
    QPainter(&halves).fillRect(20, 0, 20, 10, Qt::blue);
    const auto paint = [&](bool cover) {
        // The box covers 5 to 25 in an image of 30, so anything drawn outside it shows up in the
        // margin.
        return paintImage(QSize(30, 30), [&](QPainter& p) {
            p.translate(5, 5);
            PhotoPainter{halves, cover}.paint(p, QSizeF(20, 20));
        });
    };
    const QImage covered = paint(true);
    // The middle of the picture, red on the left and blue on the right, fills the box and no more.
    EXPECT_EQ(QColor(covered.pixel(8, 15)), QColor(Qt::red));
    EXPECT_EQ(QColor(covered.pixel(21, 15)), QColor(Qt::blue));
    EXPECT_EQ(QColor(covered.pixel(8, 5)), QColor(Qt::red));
    EXPECT_EQ(qAlpha(covered.pixel(3, 15)), 0);
    EXPECT_EQ(qAlpha(covered.pixel(26, 15)), 0);
    const QImage fitted = paint(false);
    // The fitted picture is 5 high and lies between y = 12.5 and 17.5, so row 8 is in the bar and
    // row 15 in the picture.
    EXPECT_EQ(qAlpha(fitted.pixel(15, 8)), 0) << "a bar above the fitted picture";
    EXPECT_EQ(QColor(fitted.pixel(8, 15)), QColor(Qt::red));
    EXPECT_EQ(QColor(fitted.pixel(21, 15)), QColor(Qt::blue));
}
