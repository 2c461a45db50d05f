/*
 * Checks the animated scene backdrop from its clock up to finished pictures. Fake tickers drive
 * the clock in microseconds, which pins down its update rate, its pauses and the item's live state
 * without waiting. The painting tests then render the same scene at chosen times in several ways,
 * directly, as layers, flat and in regions, and require the results to agree within small
 * tolerances. The last tests check the estimate that lets a step go undrawn when it would change
 * no visible pixel.
 */
#include <QPainter>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <cmath>

#include "GallerySheets.h"
#include "ImageTesting.h"
#include "design/backdrop/SceneBackdrop.h"
#include "design/backdrop/ScenePainter.h"
#include "design/motion/MotionClock.h"
#include "design/motion/MotionPolicy.h"
#include "design/painters/ImageScale.h"
#include "support/FakeTickers.h"
#include "support/FakeTime.h"

using namespace orvel::design;
using orvel::test::differingPixels;
using orvel::test::FakeTickers;
using orvel::test::paintImage;

// The clock has not been told that it may move, so neither an update nor two seconds of frames may
// start it.
TEST(SceneClockStyle, NeverStartsWhileNotLive) {
    FakeTickers tickers;
    MotionClock clock(SceneBackdrop::kClockStyle, tickers.factory());
    clock.update();
    tickers.run(60, 2'000'000);
    EXPECT_FALSE(clock.running());
    EXPECT_DOUBLE_EQ(clock.time(), 0.0);
    EXPECT_EQ(tickers.count(), 0) << "the ticker is made on first use";
}

TEST(SceneClockStyle, AtMostTwentyUpdatesASecondAtAnyFrameRate) {
    for (double hz : {120.0, 60.0, 144.0}) {
        FakeTickers tickers;
        MotionClock clock(SceneBackdrop::kClockStyle, tickers.factory());
        int updates = 0;
        QObject::connect(&clock, &MotionClock::timeChanged, [&] { ++updates; });
        clock.setMayMove(true);
        tickers.run(hz, 1'000'000);
        EXPECT_LE(updates, 20) << hz;
        // At 60 Hz the 50 ms minimum is three frames, and rounding can push an update to the
        // fourth. That is 66.7 ms apart, or 15 a second, so the floor is 14.
        EXPECT_GE(updates, 14) << hz << ": an update at least every fourth frame";
        // The time stands at the last update, not the last frame, so it may trail by about one
        // update interval.
        EXPECT_NEAR(clock.time(), 1.0, 0.06) << hz;
    }
}

// Each way of pausing gets a fresh clock and runs through the same sequence: two seconds of
// motion, a pause, three seconds of frames, then one frame after resuming.
TEST(SceneClockStyle, PausesKeepTheMomentAndResumeFromIt) {
    struct Pause {
        const char* what;
        void (*off)(MotionClock&);
        void (*on)(MotionClock&);
    };
    const Pause pauses[] = {
        {"reduced motion", [](MotionClock& c) { c.setReducedMotion(true); },
         [](MotionClock& c) { c.setReducedMotion(false); }},
        {"held by its owner", [](MotionClock& c) { c.setMayMove(false); }, [](MotionClock& c) { c.setMayMove(true); }},
        {"hidden", [](MotionClock& c) { c.setTickersEnabled(false); },
         [](MotionClock& c) { c.setTickersEnabled(true); }},
    };
    for (const Pause& pause : pauses) {
        FakeTickers tickers;
        MotionClock clock(SceneBackdrop::kClockStyle, tickers.factory());
        clock.setMayMove(true);
        tickers.run(100, 2'000'000);
        const double at = clock.time();
        EXPECT_NEAR(at, 2.0, 0.06) << pause.what;
        pause.off(clock);
        EXPECT_FALSE(clock.running()) << pause.what;
        tickers.run(100, 3'000'000);
        EXPECT_DOUBLE_EQ(clock.time(), at) << pause.what << ": stands still";
        pause.on(clock);
        EXPECT_TRUE(clock.running()) << pause.what;
        // A single 60 ms frame is longer than the 50 ms minimum, so it updates at once and adds
        // exactly 0.06. Time spent in the pause must not leak in.
        tickers.frame(60'000);
        EXPECT_NEAR(clock.time(), at + 0.06, 1e-9) << pause.what << ": continues from the same moment";
        // Resuming reuses the ticker made at the first start.
        EXPECT_EQ(tickers.count(), 1) << pause.what;
    }
}

TEST(SceneBackdropItem, LiveNotifiesOnlyOnChangeAndFollowsReducedMotion) {
    FakeTickers tickers;
    QQuickWindow window;
    SceneBackdrop backdrop;
    // The fake factory has to be in place before the item goes live, since the ticker is made on
    // first use.
    backdrop.setTickerFactory(tickers.factory());
    backdrop.setParentItem(window.contentItem());
    window.show();
    // Lets the window's show events arrive before the live state is tested.
    orvel::test::drainEvents();
    int notices = 0;
    QObject::connect(&backdrop, &SceneBackdrop::liveChanged, [&] { ++notices; });
    // The item starts out not live, so this sets the value it already has and must stay silent.
    // The second `setLive(true)` below checks the same for the other value.
    backdrop.setLive(false);
    EXPECT_EQ(notices, 0);
    backdrop.setLive(true);
    backdrop.setLive(true);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(backdrop.clock().running());
    MotionPolicy::instance().setReduced(true);
    EXPECT_FALSE(backdrop.clock().running());
    // The policy is shared by the whole process, so switching it back also keeps later tests from
    // running under reduced motion.
    MotionPolicy::instance().setReduced(false);
    EXPECT_TRUE(backdrop.clock().running());
    tickers.frame(500'000);
    EXPECT_DOUBLE_EQ(backdrop.time(), 0.5);
    backdrop.setKind(int(OrvelThemeKind::warm));
    EXPECT_EQ(backdrop.palette().kind, OrvelThemeKind::warm);
}

TEST(SparkTable, FixedAndWithinItsRanges) {
    const auto& sparks = sparkTable();
    // The same address on both calls shows that the table is built once and then shared.
    EXPECT_EQ(&sparks, &sparkTable());
    // Radii are looked up as exact doubles, so a radius that is computed and merely close to one
    // of these would fail.
    const std::set<double> radii{0.6, 0.8, 0.9, 1.1, 1.3, 1.6, 2.0};
    std::set<double> seen;
    for (const Spark& s : sparks) {
        EXPECT_GE(s.x, 0);
        EXPECT_LT(s.x, 390);
        EXPECT_GE(s.y, 0);
        EXPECT_LT(s.y, 420);
        EXPECT_TRUE(radii.count(s.radius)) << s.radius;
        EXPECT_GE(s.brightness, 0.35);
        EXPECT_LT(s.brightness, 1.0);
        seen.insert(s.radius);
    }
    // Guards against a table that stays within its ranges but hardly varies: at least four of the
    // seven radii must occur.
    EXPECT_GE(seen.size(), 4u);
}

TEST(GlowPlacement, PhaseKeyframesAndOpacity) {
    const QSizeF size(1000, 500);
    const ScenePalette& dark = scenePaletteFor(OrvelThemeKind::dark);
    // The last dark glow fades from 0 at phase 0: not drawn at time 0.
    EXPECT_LE(placeGlow(dark.glows[3], size, 0).opacity, 0.001);
    // Half a period in, its phase is 0.5 and the opacity halfway between 0 and 0.55.
    EXPECT_NEAR(placeGlow(dark.glows[3], size, 7).opacity, 0.275, 1e-9);
    // At phase 1 the first dark glow sits at its last keyframe (0.08, 0.02, 0.96).
    const SceneGlow& g = dark.glows[0];
    // One full period gives phase 1, the far end of the movement, and does not wrap to the start.
    const GlowPlacement end = placeGlow(g, size, g.period);
    const double rx = 0.75 * 1000, ry = 0.375 * 500;
    // Offsets count in full glow widths and heights. With rx 750 and ry 187.5 the centre is 500 +
    // 120 = 620 across and 452.5 + 7.5 = 460 down, and the width is 2 x 0.96 x 750 = 1440.
    const double cx = 0.5 * 1000 + 2 * 0.08 * rx, cy = 0.905 * 500 + 2 * 0.02 * ry;
    EXPECT_NEAR(end.rect.center().x(), cx, 1e-9);
    EXPECT_NEAR(end.rect.center().y(), cy, 1e-9);
    EXPECT_NEAR(end.rect.width(), 2 * 0.96 * rx, 1e-9);
    // A reversed glow starts where the others end.
    const SceneGlow& reversed = scenePaletteFor(OrvelThemeKind::warm).glows[0];
    // The size expected at time 0 is the last keyframe's scale of 1.18 on a radius of 550, a width
    // of 1298.
    EXPECT_NEAR(placeGlow(reversed, size, 0).rect.width(), 2 * 1.18 * 0.55 * 1000, 1e-9);
    // Comparing addresses shows that an equal colour and fade stop return the cached image.
    EXPECT_EQ(&glowImage(g.color, 1.0), &glowImage(g.color, 1.0)) << "rendered once";
    EXPECT_EQ(glowImage(g.color, 1.0).size(), QSize(128, 128));
}

TEST(ScenePainting, DarkPaintsDirectlyWithNothingButBaseAndGlows) {
    const ScenePalette& dark = scenePaletteFor(OrvelThemeKind::dark);
    ScenePainter painter(dark);
    const QSize size(390, 420);
    for (double t : {0.0, 33.0, 95.0}) {
        const QImage full = paintImage(size, [&](QPainter& p) { painter.paint(p, QSizeF(size), t); });
        // Null layers after a full paint show that the dark kind drew straight onto the target,
        // without intermediate images.
        EXPECT_TRUE(painter.baseLayer().isNull());
        EXPECT_TRUE(painter.topLayer().isNull());
        const QImage baseOnly = paintImage(size, [&](QPainter& p) { painter.paintBaseLayer(p, QSizeF(size), t); });
        EXPECT_EQ(differingPixels(full, baseOnly), 0) << "no sparks, vignette, haze or sun at t=" << t;
    }
}

TEST(ScenePainting, LightKindsUseQuarterLayersAndWarmAddsSparks) {
    const QSize size(390, 420);
    for (OrvelThemeKind kind : {OrvelThemeKind::day, OrvelThemeKind::warm}) {
        ScenePainter painter(scenePaletteFor(kind));
        paintImage(size, [&](QPainter& p) { painter.paint(p, QSizeF(size), 10); });
        // A quarter of 390 is 97.5, which becomes 98, and 420 gives exactly 105.
        EXPECT_EQ(painter.baseLayer().size(), QSize(98, 105));
        EXPECT_EQ(painter.topLayer().size(), QSize(98, 105));
    }
    ScenePainter warm(scenePaletteFor(OrvelThemeKind::warm));
    const QImage sparks = paintImage(size, [&](QPainter& p) { warm.paintSparks(p, QSizeF(size), 30); });
    EXPECT_GT(orvel::test::paintedPixels(sparks), 20);
    // None in the top 18 %.
    for (int y = 0; y < int(0.18 * 420) - 2; ++y)
        for (int x = 0; x < 390; ++x) ASSERT_EQ(qAlpha(sparks.pixel(x, y)), 0) << x << "," << y;
    ScenePainter day(scenePaletteFor(OrvelThemeKind::day));
    EXPECT_EQ(orvel::test::paintedPixels(paintImage(size, [&](QPainter& p) { day.paintSparks(p, QSizeF(size), 30); })),
              0);
}

// Rebuilds the picture from separate layers, in the order base, sparks, top, and holds it against
// the painter's own composite, so both drawing routes must change together.
TEST(ScenePainting, ItemLayersMatchThePainterComposite) {
    const QSize size(390, 420);
    for (OrvelThemeKind kind : {OrvelThemeKind::day, OrvelThemeKind::warm, OrvelThemeKind::dark}) {
        ScenePainter painter(scenePaletteFor(kind));
        const double t = 41;
        const QImage composite = paintImage(size, [&](QPainter& p) { painter.paint(p, QSizeF(size), t); });
        // The item's layers composited the way the scene graph stacks them.
        const SceneLayers layers = painter.renderLayers(QSizeF(size), t);
        const QImage stacked = paintImage(size, [&](QPainter& p) {
            // The quarter layers are stretched about four times, so without smoothing they would
            // show blocks that the composite does not have.
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            const QRectF area(0, 0, size.width(), size.height());
            if (layers.quarter) {
                p.drawImage(area, layers.base);
            } else {
                p.fillRect(area, scenePaletteFor(kind).baseColor);
                for (const auto& g : layers.glows) {
                    p.setOpacity(g.place.opacity);
                    p.drawImage(g.place.rect, glowImage(g.glow->color, g.glow->fadeStop));
                }
                // Otherwise the last glow's opacity would also dim the layers drawn after it.
                p.setOpacity(1);
            }
            if (!layers.sparks.isNull()) p.drawImage(area, layers.sparks);
            if (!layers.top.isNull()) p.drawImage(area, layers.top);
        });
        // Scaling and blending round differently on the two routes, so up to 40 of the 163800
        // pixels may be off by more than 3 levels.
        EXPECT_LE(differingPixels(composite, stacked, 3), 40) << themeKindText(kind).toStdString();
        EXPECT_EQ(layers.sparks.isNull(), kind != OrvelThemeKind::warm);
        EXPECT_EQ(layers.quarter, kind != OrvelThemeKind::dark);
    }
    // Direct layers leave out the glow that is invisible at phase 0.
    ScenePainter dark(scenePaletteFor(OrvelThemeKind::dark));
    EXPECT_EQ(dark.renderLayers(QSizeF(size), 0).glows.size(), 3u);
    EXPECT_TRUE(dark.renderLayers(QSizeF(size), 0).top.isNull());
}

TEST(ScenePainting, TheFlatSceneOfTheSoftwareRendererMatchesThePainterComposite) {
    const QSize size(390, 420);
    for (OrvelThemeKind kind : {OrvelThemeKind::day, OrvelThemeKind::warm, OrvelThemeKind::dark}) {
        ScenePainter painter(scenePaletteFor(kind));
        for (double t : {0.0, 41.0}) {
            const QImage composite = paintImage(size, [&](QPainter& p) { painter.paint(p, QSizeF(size), t); });
            const QImage flat = painter.renderFlat(QSizeF(size), t);
            ASSERT_EQ(flat.size(), size);
            // The flat scene is opaque, so it needs no alpha channel.
            EXPECT_EQ(flat.format(), QImage::Format_RGB32);
            EXPECT_LE(differingPixels(composite, flat, 3), 40) << themeKindText(kind).toStdString() << " t=" << t;
        }
        // At twice the pixels for a high-density screen.
        EXPECT_EQ(painter.renderFlat(QSizeF(size), 3, 2.0).size(), size * 2);
        // An area with no width gives a null image rather than a failure.
        EXPECT_TRUE(painter.renderFlat(QSizeF(0, 10), 3).isNull());
    }
}

TEST(ScenePainting, TheFlatSceneInRegionsIsExactlyTheWholeFlatScene) {
    const QSize size(390, 420);
    for (OrvelThemeKind kind : {OrvelThemeKind::day, OrvelThemeKind::warm, OrvelThemeKind::dark}) {
        for (double ratio : {1.0, 2.0}) {
            ScenePainter whole(scenePaletteFor(kind));
            ScenePainter parts(scenePaletteFor(kind));
            // `copy()` makes a deep copy, so the reference picture does not depend on a buffer
            // that the painter may hold.
            const QImage flat = whole.renderFlat(QSizeF(size), 41, ratio).copy();
            const QImage quarter = parts.renderFlatQuarter(QSizeF(size), 41).copy();
            QImage assembled(flat.size(), QImage::Format_RGB32);
            // Magenta makes a gap visible: a pixel that no region covers would differ from the
            // whole picture.
            assembled.fill(Qt::magenta);
            // Uneven parts that split spark discs and stretch taps, the last one past the edge.
            const QList<QRect> regions = {QRect(0, 0, 133, 77),       QRect(133, 0, 1000, 77),
                                          QRect(0, 77, 57, 1000),     QRect(57, 77, 250, 301),
                                          QRect(57, 378, 1000, 1000), QRect(307, 77, 1000, 301)};
            for (const QRect& region : regions) {
                // The band is cut to the picture's size but can still be larger than the part
                // inside it. At ratio 1 the region from x = 133 gets a 390 wide band, of which 257
                // columns are used.
                QImage band(region.size().boundedTo(flat.size()), QImage::Format_RGB32);
                parts.renderFlatRegion(quarter, QSizeF(size), 41, ratio, region, band);
                const QRect inside = region & flat.rect();
                // The band has its origin at the region's top left, so only its leading part that
                // lies inside the picture is copied.
                QPainter(&assembled).drawImage(inside.topLeft(), band, QRect(QPoint(0, 0), inside.size()));
            }
            EXPECT_EQ(differingPixels(assembled, flat, 0), 0) << themeKindText(kind).toStdString() << " x" << ratio;
        }
    }
}

TEST(ImageStretch, MatchesASmoothPaintAtAnyRatio) {
    QImage source(40, 30, QImage::Format_RGB32);
    // Neighbouring pixels jump strongly in this pattern, so a sampling position that is slightly
    // off shows as a large colour difference.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 29) % 256, (x * y * 3) % 256));
    // The sizes cover an exact factor of 4, uneven factors, one extra column, no scaling at all
    // and a single pixel.
    for (QSize to : {QSize(160, 120), QSize(157, 119), QSize(41, 30), QSize(40, 30), QSize(1, 1)}) {
        QImage painted(to, QImage::Format_RGB32);
        {
            // The inner scope ends the painter before the image is compared.
            QPainter p(&painted);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(QRect(QPoint(0, 0), to), source);
        }
        QImage stretched;
        stretchOpaque(source, to, stretched);
        ASSERT_EQ(stretched.size(), to);
        // Half a percent, rounded down: 96 pixels at 160x120, 6 at 41x30 and none at 1x1.
        EXPECT_LE(differingPixels(painted, stretched, 2), to.width() * to.height() / 200)
            << to.width() << "x" << to.height();
    }
    QImage reused(160, 120, QImage::Format_RGB32);
    // `constBits` does not detach the image, so an equal address afterwards means that no new
    // buffer was allocated.
    const uchar* bits = reused.constBits();
    stretchOpaque(source, QSize(160, 120), reused);
    EXPECT_EQ(reused.constBits(), bits) << "a buffer of the right size is drawn into";
}

TEST(ScenePainting, SparksRiseOneTileHeightPerPeriod) {
    ScenePainter warm(scenePaletteFor(OrvelThemeKind::warm));
    // Spark positions stay below 420, so 840 covers two tile heights and includes the seam between
    // repeats.
    const QSize size(390, 840);
    const auto at = [&](double t) {
        return paintImage(size, [&](QPainter& p) { warm.paintSparks(p, QSizeF(size), t); });
    };
    EXPECT_GT(differingPixels(at(0), at(20)), 20);
    // Whole periods of both layers (90 s and 144 s) repeat the picture.
    EXPECT_LE(differingPixels(at(0), at(720)), 4);
}

TEST(ScenePainting, EmptyAreaPaintsDirectlyWithoutLayers) {
    for (OrvelThemeKind kind : {OrvelThemeKind::day, OrvelThemeKind::warm, OrvelThemeKind::dark}) {
        ScenePainter painter(scenePaletteFor(kind));
        // Either side being zero must be enough to skip the layers. The 10x10 image is only a
        // valid target and is unrelated to the area passed to `paint`.
        for (QSizeF size : {QSizeF(0, 300), QSizeF(300, 0)}) {
            paintImage(QSize(10, 10), [&](QPainter& p) { painter.paint(p, size, 5); });
            EXPECT_TRUE(painter.baseLayer().isNull());
        }
    }
}

// A painter for the same palette has nothing new to draw, even though it is a different object.
TEST(ScenePainting, ANewPainterRepaintsOnlyForAnotherPalette) {
    const ScenePainter a(scenePaletteFor(OrvelThemeKind::day));
    EXPECT_FALSE(ScenePainter(scenePaletteFor(OrvelThemeKind::day)).shouldRepaint(a));
    EXPECT_TRUE(ScenePainter(scenePaletteFor(OrvelThemeKind::warm)).shouldRepaint(a));
}

TEST(ScenePainting, BackdropsMoveWithTimeAndMatchTheGolden) {
    for (OrvelThemeKind kind : {OrvelThemeKind::day, OrvelThemeKind::warm, OrvelThemeKind::dark}) {
        const QImage a = orvel::gallery::backdrop(kind, QSize(320, 240), 0);
        const QImage b = orvel::gallery::backdrop(kind, QSize(320, 240), 20);
        // More than 1000 of the 76800 pixels must move by at least 2 levels, so rounding noise
        // alone cannot pass as motion.
        EXPECT_GT(differingPixels(a, b, 1), 1000) << themeKindText(kind).toStdString();
    }
    QString why;
    // The time is fixed at 12, because the golden picture matches only one moment of the
    // animation.
    EXPECT_TRUE(orvel::test::matchesGolden(QStringLiteral("backdrop-warm-390x420"),
                                           orvel::gallery::backdrop(OrvelThemeKind::warm, QSize(390, 420), 12), &why))
        << why.toStdString();
}

// Uses the real ticker, so the test waits for frames and checks order and limits rather than exact
// times.
TEST(FrameTicker, DeliversGrowingElapsedTimeAndRestartsFromZero) {
    std::vector<qint64> ticks;
    auto ticker = frameTickers()([&](qint64 e) { ticks.push_back(e); });
    ticker->start();
    EXPECT_TRUE(ticker->isActive());
    // The first ticks may report 0, so the wait also asks for a positive time before checking the
    // order.
    ASSERT_TRUE(orvel::test::spinUntil([&] { return ticks.size() >= 3 && ticks.back() > 0; }));
    EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
    ticker->stop();
    EXPECT_FALSE(ticker->isActive());
    // Cleared between the runs, so that `front()` is the first tick after the restart.
    ticks.clear();
    ticker->start();
    ASSERT_TRUE(orvel::test::spinUntil([&] { return !ticks.empty(); }));
    EXPECT_LT(ticks.front(), 1'000'000) << "a restart counts from 0 again";
}

TEST(SceneVisibleChange, AStepRatedBelowALevelChangesNoPixelByMore) {
    // The longest step from each start that the estimate rates below the drawing threshold: the
    // pictures at both ends differ by no more than about the rounding of the layered paints. (The warm kind's sparks
    // count only from half a pixel of rise.)
    const QSizeF size(640, 400);
    for (OrvelThemeKind kind : {OrvelThemeKind::day, OrvelThemeKind::dark}) {
        ScenePainter painter(scenePaletteFor(kind));
        for (double from : {0.0, 9.0, 23.0, 41.0}) {
            double to = from;
            // Extends the step by 0.05 s for as long as the next extension still rates below the
            // threshold. The cap of 30 s ends the search for a start where the estimate stays low.
            while (painter.visibleChange(size, from, to + 0.05) < SceneBackdrop::kVisibleLevels && to < from + 30)
                to += 0.05;
            const QImage a = painter.renderFlat(size, from);
            const QImage b = painter.renderFlat(size, to);
            // Strict in count but not in level: not one pixel may differ by more than 3.
            EXPECT_EQ(differingPixels(a, b, 3), 0) << themeKindText(kind).toStdString() << " " << from << " to " << to;
        }
    }
}

TEST(SceneVisibleChange, StepsThatChangeNoPixelAreNotDrawn) {
    // Over a minute of 20-a-second steps, the steps whose estimate reaches a colour level.
    const QSizeF size(1280, 800);
    for (OrvelThemeKind kind : {OrvelThemeKind::day, OrvelThemeKind::warm, OrvelThemeKind::dark}) {
        const ScenePainter painter(scenePaletteFor(kind));
        // The same moment must rate exactly 0, so a repeated time never causes a draw.
        EXPECT_EQ(painter.visibleChange(size, 3.0, 3.0), 0) << themeKindText(kind).toStdString();
        EXPECT_GE(painter.visibleChange(size, 0.0, 5.0), SceneBackdrop::kVisibleLevels)
            << themeKindText(kind).toStdString() << ": five seconds of drift show";
        int drawn = 0;
        double shown = 0;
        // 1200 steps of 0.05 s make the full minute.
        for (int step = 1; step <= 1200; ++step) {
            const double t = step * 0.05;
            // The estimate runs from the last picture drawn, not from the previous step, so slow
            // drift adds up until it shows. Comparing neighbouring steps could skip every one of
            // them and freeze the scene.
            if (painter.visibleChange(size, shown, t) < SceneBackdrop::kVisibleLevels) continue;
            ++drawn;
            shown = t;
        }
        EXPECT_GT(drawn, 6) << themeKindText(kind).toStdString() << ": the scene still moves";
        // The two limits work together: more than 6 draws rule out a frozen scene, and fewer than
        // 800 of 1200 show that the estimate really saves work.
        EXPECT_LT(drawn, 800) << themeKindText(kind).toStdString() << ": a third of the steps or more change nothing";
    }
}
