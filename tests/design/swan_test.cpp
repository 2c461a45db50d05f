/*
 * Checks the swan from its dot table up to the item that shows it. The table tests pin the figure
 * box and the ranges that the motion and frame tests build on; those compute the expected clock,
 * wing turn, position and radius by hand and compare them with what forEachSwanDot hands out. The
 * painting tests then compare whole images between drawing routes, against a golden picture and
 * between moments of the splash cycle. The last group drives MotionClock and SwanMascotItem with
 * fake tickers, so time advances only when a test sends a frame.
 */
#include <QPixmap>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ImageTesting.h"
#include "design/backdrop/SceneBackdrop.h"
#include "design/motion/MotionClock.h"
#include "design/swan/SwanDotsPainter.h"
#include "design/swan/SwanMascotItem.h"
#include "support/FakeTickers.h"
#include "support/FakeTime.h"

using namespace orvel::design;

namespace {

// Collects the dots that forEachSwanDot hands to its callback. A dot that is skipped or has not
// appeared yet leaves no entry, so the size of the list is the number of dots drawn.
std::vector<SwanDotDraw> frame(QSizeF canvas, SwanPaintArgs args) {
    std::vector<SwanDotDraw> dots;
    forEachSwanDot(canvas, args, [&](const SwanDotDraw& d) { dots.push_back(d); });
    return dots;
}

// Works out the expected scale apart from the painter. 632.8 x 623.1 is the figure box, 855.0 -
// 222.2 by 952.4 - 329.3, and the tighter side decides. On a 200 x 200 canvas the width limits:
// 0.93 * 200 / 632.8 = 0.2939.
double fitScale(QSizeF canvas) { return 0.93 * std::min(canvas.width() / 632.8, canvas.height() / 623.1); }

}  // namespace

TEST(SwanTable, KeepsTheFixedRowsAndTheFigureBox) {
    ASSERT_EQ(swanDots.size(), 554u);
    struct Row {
        double x, y, r, order;
        int wing;
        double w;
    };
    // Matched by exact comparison, which works because the table has to hold the same decimal
    // literals; a rounded or rescaled row no longer counts as found.
    const Row fixed[] = {{622.2, 670.7, 9.73, 0.266, 0, 0},     {577.6, 665.8, 9.44, 0.282, 1, 0},
                         {544.2, 632.4, 8.96, 0.29, 1, 0.071},  {469.5, 533.0, 7.31, 0.35, 1, 0.349},
                         {421.5, 499.6, 7.03, 0.383, 1, 0.498}, {805.9, 478.7, 8.76, 0.137, 0, 0}};
    EXPECT_DOUBLE_EQ(swanDots[0].x, 622.2);
    EXPECT_DOUBLE_EQ(swanDots[0].r, 9.73);
    for (const Row& f : fixed) {
        const bool found = std::any_of(swanDots.begin(), swanDots.end(), [&](const SwanDot& d) {
            return d.x == f.x && d.y == f.y && d.r == f.r && d.order == f.order && d.wing == f.wing && d.w == f.w;
        });
        EXPECT_TRUE(found) << f.x << ", " << f.y;
    }
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    int wing = 0, small = 0;
    for (size_t i = 0; i < swanDots.size(); ++i) {
        const SwanDot& d = swanDots[i];
        minX = std::min(minX, d.x), maxX = std::max(maxX, d.x);
        minY = std::min(minY, d.y), maxY = std::max(maxY, d.y);
        // Equal neighbours are allowed, so the order among dots of one size is free.
        if (i > 0) {
            EXPECT_LE(d.r, swanDots[i - 1].r) << "largest dots first, row " << i;
        }
        EXPECT_TRUE(d.wing == 0 || d.wing == 1);
        if (d.wing == 0) {
            EXPECT_EQ(d.w, 0) << "body rows carry no weight, row " << i;
        }
        EXPECT_GE(d.w, 0);
        // With the deepest flap of -38 degrees, this weight limits the turn of a dot to 38 * 0.55
        // = 20.9 degrees.
        EXPECT_LE(d.w, 0.55);
        // The splash frame at 0.1 s is expected to be empty, which needs a start order above 0.1
        // in every row.
        EXPECT_GT(d.order, 0.1);
        // The still mode holds its clock at 5, so an order below 4.6 leaves a dot at least 0.4 on
        // that clock to finish appearing.
        EXPECT_LT(d.order, 4.6) << "complete in still mode";
        wing += d.wing;
        // Counts the rows below 2.6, the limit under which the small style leaves a dot out.
        small += d.r < 2.6;
    }
    EXPECT_DOUBLE_EQ(minX, 222.2);
    EXPECT_DOUBLE_EQ(maxX, 855.0);
    EXPECT_DOUBLE_EQ(minY, 329.3);
    EXPECT_DOUBLE_EQ(maxY, 952.4);
    EXPECT_GT(wing, 60);
    EXPECT_GT(small, 50);
    for (int i = 0; i < 12; ++i) EXPECT_LE(swanDots[i].order, 0.45) << "the first rows appear early";
}

TEST(SwanMotion, ModesGiveTheirClockFlapAndBreath) {
    struct Case {
        OrvelSwanMode mode;
        double t;
        double clock, flap, breath;
    };
    // Splash wraps its clock at 7 s, so 8.6 gives 1.6 again, while breath keeps the raw time and
    // repeats only its flap: 2.2 and 6.4 both stand at -16. The breath scale runs on through
    // sin(1.4 t), also outside the flap. Talk at 0 already holds the wing at -14 * 0.5 * 0.6 =
    // -4.2 degrees.
    const Case cases[] = {
        {OrvelSwanMode::still, 123.0, 5, 0, 1},
        {OrvelSwanMode::splash, 1.6, 1.6, -38, 1},  // the bottom of the one deep flap
        {OrvelSwanMode::splash, 8.6, 1.6, -38, 1},  // every 7 s
        {OrvelSwanMode::splash, 1.3, 1.3, 0, 1},    // s = 0 is outside the flap
        {OrvelSwanMode::splash, 2.5, 2.5, 0, 1},
        {OrvelSwanMode::breath, 2.2, 2.2, -16, 1 + 0.02 * std::sin(1.4 * 2.2)},
        {OrvelSwanMode::breath, 3.0, 3.0, 0, 1 + 0.02 * std::sin(1.4 * 3.0)},
        {OrvelSwanMode::breath, 1.0, 1.0, 0, 1 + 0.02 * std::sin(1.4)},
        {OrvelSwanMode::breath, 6.4, 6.4, -16, 1 + 0.02 * std::sin(1.4 * 6.4)},  // 4.2 s later
        {OrvelSwanMode::talk, 0.0, 0.0, -14 * 0.5 * 0.6, 1},
    };
    for (const Case& c : cases) {
        const SwanMotion m = swanMotion(c.mode, c.t);
        EXPECT_NEAR(m.clock, c.clock, 1e-9) << swanModeText(c.mode).toStdString() << " t=" << c.t;
        EXPECT_NEAR(m.flapDegrees, c.flap, 1e-9) << swanModeText(c.mode).toStdString() << " t=" << c.t;
        EXPECT_NEAR(m.breathScale, c.breath, 1e-12) << swanModeText(c.mode).toStdString() << " t=" << c.t;
    }
    EXPECT_EQ(swanModeText(OrvelSwanMode::breath), QStringLiteral("OrvelSwanMode.breath"));
}

TEST(SwanWing, WingRowsMoveWhileBodyRowsStayPut) {
    // -38 and -16 are the deepest splash and breath flaps; 12 turns the wing the other way, which
    // shows that the shrink follows the size of the angle and not its sign.
    for (double alpha : {-38.0, -16.0, 12.0}) {
        int moved = 0;
        for (const SwanDot& d : swanDots) {
            const QPointF p = wingTransform(d, alpha);
            if (d.wing == 0) {
                EXPECT_EQ(p, QPointF(d.x, d.y));
            } else if (d.w > 0.01) {
                // Wing rows with almost no weight, such as the fixed row at 577.6, 665.8 with w =
                // 0, hardly move and are left out of the count.
                ++moved;
                // The outer wing turns by alpha x w about the pivot and shrinks slightly.
                const double before = std::atan2(d.y - 675, d.x - 605);
                const double after = std::atan2(p.y() - 675, p.x() - 605);
                double turned = (after - before) * 180 / M_PI;
                // atan2 jumps at 180 degrees, and part of the wing lies left of the pivot near
                // that jump. A dot going from -175 by -10 degrees reads as 175, a difference of
                // 350, which this brings back to -10.
                if (turned > 180) turned -= 360;
                if (turned < -180) turned += 360;
                EXPECT_NEAR(turned, alpha * d.w, 1e-6);
                // For w = 0.498 at -38 degrees the distance to the pivot shrinks to 1 - 0.498 *
                // 0.18 = 0.910 of its length, while the dot turns by 18.9 degrees.
                const double s = 1 - d.w * 0.18 * std::abs(alpha) / 38;
                EXPECT_NEAR(std::hypot(p.x() - 605, p.y() - 675), s * std::hypot(d.x - 605, d.y - 675), 1e-6);
            }
        }
        EXPECT_GT(moved, 40);
    }
    for (const SwanDot& d : swanDots) EXPECT_EQ(wingTransform(d, 0), QPointF(d.x, d.y));
}

TEST(SwanFrame, StillModeDrawsEveryDotComplete) {
    const QSizeF canvas(200, 200);
    const double j = fitScale(canvas);
    // Still mode ignores the time it is given, so widely spread moments have to give the same
    // complete frame.
    for (double t : {0.0, 3.3, 1000.0}) {
        const auto dots = frame(canvas, {QColor(10, 20, 30, 128), false, OrvelSwanMode::still, t});
        ASSERT_EQ(dots.size(), 554u);
        for (const SwanDotDraw& d : dots) {
            // A dot never gets a radius below 0.1, however small the canvas makes it.
            EXPECT_NEAR(d.radius, std::max(swanDots[d.row].r * j, 0.1), 1e-9);
            EXPECT_NEAR(d.alpha, 128 / 255.0, 1e-6);
        }
    }
    // The figure is centred with a 7 % margin on its limiting side.
    double minX = 1e9, maxX = -1e9;
    for (const SwanDotDraw& d : frame(canvas, {Qt::black, false, OrvelSwanMode::still, 0})) {
        minX = std::min(minX, d.centre.x());
        maxX = std::max(maxX, d.centre.x());
    }
    // The 7 % is shared by both sides: 3.5 % of 200 puts the outermost centres at 7 and 193. These
    // are centres, so the rims of the dots reach a little further out.
    EXPECT_NEAR(minX, 200 * 0.035, 1e-6);
    EXPECT_NEAR(maxX, 200 * 0.965, 1e-6);
}

TEST(SwanFrame, SplashAssemblesInOrderAndFlaps) {
    const QSizeF canvas(150, 150);
    EXPECT_TRUE(frame(canvas, {Qt::black, false, OrvelSwanMode::splash, 0.1}).empty());
    EXPECT_TRUE(frame(canvas, {Qt::black, false, OrvelSwanMode::splash, 7.1}).empty()) << "the cycle repeats";
    const auto early = frame(canvas, {Qt::black, false, OrvelSwanMode::splash, 0.5});
    ASSERT_FALSE(early.empty());
    std::set<int> drawn;
    for (const auto& d : early) {
        drawn.insert(d.row);
        EXPECT_LT(swanDots[d.row].order, 0.4);
        EXPECT_LT(d.alpha, 1.0 + 1e-9);
    }
    // The loop above shows that no later dot is drawn too soon; this one shows that no due dot is
    // missing. Together they fix the frame at 0.5 s to exactly the rows with an order below 0.4.
    for (int i = 0; i < 554; ++i)
        if (swanDots[i].order < 0.4) {
            EXPECT_TRUE(drawn.count(i)) << i;
        }
    // At c = 1.6 every dot is in and the wing stands at -38 x w.
    const auto flap = frame(canvas, {Qt::black, false, OrvelSwanMode::splash, 1.6});
    ASSERT_EQ(flap.size(), 554u);
    const auto rest = frame(canvas, {Qt::black, false, OrvelSwanMode::still, 0});
    const double j = fitScale(canvas);
    // Centres the scaled box and then takes off its corner, since table coordinates do not start
    // at 0. Here j is 0.2204, so the box is 139.5 wide, the margin 5.25, and the leftmost column
    // at 222.2 lands on x = 5.25.
    const double ox = (150 - 632.8 * j) / 2 - 222.2 * j;
    const double oy = (150 - 623.1 * j) / 2 - 329.3 * j;
    // Comparing by index relies on a complete frame listing its dots in table order. The size
    // check above has to stay an ASSERT, or a short frame would be read past its end.
    for (size_t i = 0; i < flap.size(); ++i) {
        const QPointF expected = wingTransform(swanDots[i], -38);
        EXPECT_NEAR(flap[i].centre.x(), ox + expected.x() * j, 1e-9);
        EXPECT_NEAR(flap[i].centre.y(), oy + expected.y() * j, 1e-9);
        if (swanDots[i].wing == 0) {
            EXPECT_EQ(flap[i].centre, rest[i].centre);
        }
    }
}

TEST(SwanFrame, SmallStyleSkipsFineDotsAndEnlargesTheRest) {
    const QSizeF canvas(20, 20);
    const double j = fitScale(canvas);
    const auto dots = frame(canvas, {Qt::black, true, OrvelSwanMode::still, 0});
    const auto big = std::count_if(swanDots.begin(), swanDots.end(), [](const SwanDot& d) { return d.r >= 2.6; });
    EXPECT_EQ(long(dots.size()), long(big));
    for (const auto& d : dots) {
        EXPECT_GE(swanDots[d.row].r, 2.6);
        // No 0.1 floor is needed here: the smallest dot kept has r = 2.6, and 1.4 * 2.6 * 0.02939
        // = 0.107 is still above it.
        EXPECT_NEAR(d.radius, 1.4 * swanDots[d.row].r * j, 1e-9);
    }
}

TEST(SwanFrame, TalkRipplesOnlyEverGrowDots) {
    const QSizeF canvas(100, 100);
    const double j = fitScale(canvas);
    const auto dots = frame(canvas, {Qt::black, false, OrvelSwanMode::talk, 9.0});
    ASSERT_EQ(dots.size(), 554u);
    int grown = 0;
    for (const auto& d : dots) {
        const double base = swanDots[d.row].r * j;
        EXPECT_GE(d.radius, base - 1e-9);
        // A ripple adds at most 18 % to the radius at rest.
        EXPECT_LE(d.radius, base * 1.18 + 1e-9);
        grown += d.radius > base + 1e-6;
    }
    EXPECT_GT(grown, 50);
}

TEST(SwanPainting, PaintsInsideTheCanvasAndMatchesTheGolden) {
    const QImage image = orvel::test::paintImage(QSize(150, 150), [](QPainter& p) {
        paintSwanDots(p, QSizeF(150, 150), {QColor(0xB4, 0x55, 0x3A), false, OrvelSwanMode::still, 5});
    });
    EXPECT_GT(orvel::test::paintedPixels(image, 40), 2000);
    QString why;
    EXPECT_TRUE(orvel::test::matchesGolden(QStringLiteral("swan-still-150"), image, &why)) << why.toStdString();
}

TEST(SwanPainting, PixelShortcutLooksLikeThePainterPath) {
    for (int side : {20, 64, 150, 400}) {
        // The small style is switched on at 20 just as SwanMascotItem does it, and the translucent
        // colour brings the blending of overlapping dots into the comparison.
        const SwanPaintArgs args{QColor(0x20, 0x30, 0x40, 200), side <= 20, OrvelSwanMode::talk, 0.7};
        const QSize size(side, side);
        const QImage direct = orvel::test::paintImage(size, [&](QPainter& p) { paintSwanDots(p, QSizeF(size), args); });
        // A clip makes the painter take its ordinary ellipse path.
        const QImage painted = orvel::test::paintImage(size, [&](QPainter& p) {
            p.setClipRect(QRect(QPoint(0, 0), size));
            paintSwanDots(p, QSizeF(size), args);
        });
        // Edge pixels may differ a little between the two routes. The allowance is 3 % of the
        // area: 12 of 400 pixels at side 20, and 4800 of 160000 at side 400.
        EXPECT_LE(orvel::test::differingPixels(direct, painted, 40), side * side * 3 / 100) << side;
        // The same amount of ink overall.
        double inkDirect = 0, inkPainted = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                inkDirect += qAlpha(direct.pixel(x, y));
                inkPainted += qAlpha(painted.pixel(x, y));
            }
        // Catches a route that is slightly too light or too heavy all over, which the count of
        // differing pixels may let through. Two blank images would fail as well, since 0 / 0 is
        // not near 1.
        EXPECT_NEAR(inkDirect / inkPainted, 1.0, 0.05) << side;
    }
}

// The software scene graph hands a painted item a pixmap: painted through an image, the swan there
// has the very pixels of an image painter (the OpenGL scene graph's), at any pixel ratio.
TEST(SwanPainting, OnAPixmapPaintsThePixelsOfAnImage) {
    for (const double ratio : {1.0, 2.0}) {
        const SwanPaintArgs args{QColor(0xB4, 0x55, 0x3A), false, OrvelSwanMode::splash, 1.5};
        // The item stays 132 units wide and only the pixel grid grows, to 264 x 264 at ratio 2.
        const QSize pixels(int(132 * ratio), int(132 * ratio));
        QImage image = orvel::test::blankImage(pixels);
        image.setDevicePixelRatio(ratio);
        {
            QPainter p(&image);
            paintSwanDots(p, QSizeF(132, 132), args);
        }
        QPixmap pixmap(pixels);
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap has undefined content, so it has to be cleared before dots are blended onto
        // it.
        pixmap.fill(Qt::transparent);
        // Starts as a null image, so the call has to manage without a buffer that already fits.
        QImage scratch;
        {
            // The inner scope ends the painter before the pixmap is read back.
            QPainter p(&pixmap);
            paintSwanDotsThrough(scratch, p, QSizeF(132, 132), args);
        }
        const QImage fromPixmap = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(orvel::test::differingPixels(image, fromPixmap, 1), 0) << ratio;
        // Guards the zero difference above, which two empty pictures would also reach.
        EXPECT_GT(orvel::test::paintedPixels(fromPixmap, 40), 1000) << ratio;
    }
}

TEST(MascotClockStyle, MovesOnlyWhileItsOwnerLetsIt) {
    orvel::test::FakeTickers tickers;
    MotionClock clock(SwanMascotItem::kClockStyle, tickers.factory());
    clock.update();
    EXPECT_FALSE(clock.running()) << "held by its owner";
    EXPECT_DOUBLE_EQ(clock.time(), 5.0);
    clock.setMayMove(true);
    ASSERT_TRUE(clock.running());
    // Frame steps are in microseconds: 250'000 moves the clock to 0.25 s. The time of 5 shown
    // while held is not the starting point, as a start sets the clock to 0.
    tickers.frame(250'000);
    EXPECT_DOUBLE_EQ(clock.time(), 0.25);
    clock.setReducedMotion(true);
    EXPECT_FALSE(clock.running());
    EXPECT_DOUBLE_EQ(clock.time(), 5.0);
    clock.setReducedMotion(false);
    tickers.frame(100'000);
    EXPECT_DOUBLE_EQ(clock.time(), 0.1) << "a restart counts from 0 again";
    clock.setMayMove(false);
    EXPECT_FALSE(clock.running());
    EXPECT_DOUBLE_EQ(clock.time(), 5.0);
    clock.setMayMove(true);
    // The owner still allows movement here, so the tickers switch alone has to stop the clock.
    clock.setTickersEnabled(false);
    EXPECT_FALSE(clock.running());
    // The clock was started three times by now, and all the starts share this ticker.
    EXPECT_EQ(tickers.count(), 1) << "one ticker, created on first need";
}

TEST(SwanMascotItem, FollowsTheLiveFlagOfTheEnclosingBackdrop) {
    orvel::test::FakeTickers tickers;
    QQuickWindow window;
    SceneBackdrop backdrop;
    backdrop.setTickerFactory(tickers.factory());
    backdrop.setParentItem(window.contentItem());
    window.show();
    orvel::test::drainEvents();
    // A plain item in between, so the mascot has to find the backdrop further up than its direct
    // parent. Being declared after the backdrop, page is destroyed first and detaches itself, so
    // its parent does not delete a stack object.
    QQuickItem page(&backdrop);
    SwanMascotItem mascot;
    mascot.setTickerFactory(tickers.factory());
    mascot.setModeIndex(int(OrvelSwanMode::breath));
    mascot.setParentItem(&page);
    EXPECT_FALSE(mascot.moving());
    EXPECT_DOUBLE_EQ(mascot.time(), 5.0);
    backdrop.setLive(true);
    EXPECT_TRUE(mascot.moving()) << "switching live on starts it without new values of its own";
    mascot.setModeIndex(int(OrvelSwanMode::still));
    EXPECT_FALSE(mascot.moving()) << "the still mode holds it";
    EXPECT_DOUBLE_EQ(mascot.time(), 5.0);
    mascot.setModeIndex(int(OrvelSwanMode::talk));
    EXPECT_TRUE(mascot.moving());
    backdrop.setLive(false);
    EXPECT_FALSE(mascot.moving());
    EXPECT_DOUBLE_EQ(mascot.time(), 5.0);
    // The parent is taken away before live goes on, so a link left over from the old backdrop
    // would set the mascot moving.
    mascot.setParentItem(nullptr);
    backdrop.setLive(true);
    EXPECT_FALSE(mascot.moving()) << "outside a backdrop it stays still";
}

TEST(SwanMascotItem, TwentyPixelsIsSmallTwentyOneIsNot) {
    SwanMascotItem mascot;
    mascot.setMascotSize(20);
    // The limit itself still counts as small.
    EXPECT_TRUE(mascot.paintArgs().small);
    mascot.setMascotSize(21);
    EXPECT_FALSE(mascot.paintArgs().small);
    EXPECT_DOUBLE_EQ(mascot.implicitWidth(), 21);
    EXPECT_TRUE(mascot.color().isValid()) << "defaults to the theme's swan colour";
}

TEST(SwanDotsPainter, TheSplashSwanRestsBetweenItsFlapAndTheNextCycle) {
    const struct {
        OrvelSwanMode mode;
        double from, to;
        bool same;
    } cases[] = {
        {OrvelSwanMode::splash, 3.0, 3.05, true},  // complete and still
        {OrvelSwanMode::splash, 6.9, 6.95, true},
        {OrvelSwanMode::splash, 6.95, 7.0, false},  // the next cycle starts assembling
        {OrvelSwanMode::splash, 1.5, 1.55, false},  // the flap
        {OrvelSwanMode::splash, 0.5, 0.55, false},  // assembling
        {OrvelSwanMode::breath, 3.0, 3.05, false},  // breathes all the time
        {OrvelSwanMode::talk, 3.0, 3.05, false},
        {OrvelSwanMode::still, 3.0, 9.0, true},
    };
    for (const auto& c : cases) EXPECT_EQ(swanLooksTheSame(c.mode, c.from, c.to), c.same) << c.from << " " << c.to;
    // What "the same" claims holds for the picture: the rest of one cycle paints identical images.
    const auto paint = [](double t) {
        QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // QColor built from a plain RGB number ignores the alpha bits and is opaque.
        paintSwanDots(painter, QSizeF(120, 120), SwanPaintArgs{QColor(0xB4553A), false, OrvelSwanMode::splash, t});
        return image;
    };
    // 2.5 and 6.9 lie in the rest between the end of the flap and the wrap at 7 s, where the image
    // has to match bit for bit.
    EXPECT_EQ(paint(2.5), paint(6.9));
    // Shows that the lambda does paint something that changes, so the equality above is not that
    // of two blank images.
    EXPECT_NE(paint(1.5), paint(2.5));
}
