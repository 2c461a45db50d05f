/*
 * Checks the splash's pixels at two levels: the raster's dots, glows and upscaling against their
 * formulas, and whole painted frames by sampling where swan and wordmark dots should land. The
 * frame tests hand the painter a size, a device scale, a timeline, a time, a reduced flag and a
 * particle field. The fixture works out the expected dot positions itself and measures what share
 * of them is bright. Frames are copied before the same painter renders again, so that they can be
 * compared with each other.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <thread>

#include "design/swan/SwanDots.h"
#include "shell/splash/SplashRandom.h"
#include "shell/splash/SplashRaster.h"
#include "shell/splash/SplashScenePainter.h"
#include "shell/splash/WordmarkDots.h"

namespace orvel::shell {
namespace {

// A plain mean of the three channels with integer division, not a perceptual weighting; the
// thresholds below are set on this 0–255 scale.
int luminance(QRgb c) { return (qRed(c) + qGreen(c) + qBlue(c)) / 3; }

TEST(SplashRaster, DotsCoverTheirAreaAndLeaveTheRestAlone) {
    for (double r : {0.3, 1.0, 2.5, 6.0}) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(qRgb(0, 0, 0));
        SplashRaster raster;
        raster.attach(&image, 1.0);
        raster.dot(qRgb(255, 255, 255), 20.3, 19.6, r, 1.0);
        double covered = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const QRgb p = image.pixel(x, y);
                // White on black makes each pixel's red share its coverage, so the sum is the
                // painted area in pixels.
                covered += qRed(p) / 255.0;
                // Pixel centres lie at +0.5. The allowance covers the soft edge, and a dot under
                // half a pixel in radius may spread as if it were 0.5.
                if (std::hypot(x + 0.5 - 20.3, y + 0.5 - 19.6) > std::max(r, 0.5) + 0.75) {
                    ASSERT_EQ(p, qRgb(0, 0, 0)) << "r=" << r << " at " << x << "," << y;
                }
            }
        // Allows 12 % plus 0.3 pixel for edge smoothing: at r = 1 the area must be 3.14 ± 0.68.
        EXPECT_NEAR(covered, 3.14159265 * r * r, 0.12 * 3.14159265 * r * r + 0.3) << "r=" << r;
        if (r >= 1) {
            // This pixel's centre (20.5, 19.5) is only 0.22 from the dot's centre, so a radius of
            // 1 covers it well.
            EXPECT_EQ(image.pixel(20, 19), qRgb(255, 255, 255)) << "full colour at the centre";
        }
    }
    // Opacity blends towards the colour; the device scale enlarges the dot.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(qRgb(100, 100, 100));
    SplashRaster raster;
    raster.attach(&image, 2.0);
    // Logical (10, 10) becomes device (20, 20). Half opacity lands midway between the colours: red
    // 100 to 200 gives 150, green 100 to 0 gives 50.
    raster.dot(qRgb(200, 0, 100), 10, 10, 4, 0.5);
    EXPECT_NEAR(qRed(image.pixel(20, 20)), 150, 1);
    EXPECT_NEAR(qGreen(image.pixel(20, 20)), 50, 1);
    EXPECT_NEAR(qRed(image.pixel(26, 20)), 150, 1) << "radius 4 at scale 2 reaches 8 device pixels";
    EXPECT_EQ(image.pixel(30, 20), qRgb(100, 100, 100));
}

TEST(SplashRaster, GlowsFadeLinearlyToTheRimAndAddWhenAdditive) {
    QImage image(201, 201, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    SplashRaster raster;
    raster.attach(&image, 1.0);
    raster.glow(qRgb(200, 100, 0), 100.5, 100.5, 80, 1.0, false);
    EXPECT_NEAR(qRed(image.pixel(100, 100)), 200, 2);
    EXPECT_NEAR(qRed(image.pixel(140, 100)), 100, 3) << "half way: half the colour";
    // 60 of 80 pixels out leaves a quarter of the green: 100 / 4 = 25.
    EXPECT_NEAR(qGreen(image.pixel(100, 160)), 25, 3);
    EXPECT_EQ(image.pixel(100, 181), qRgb(0, 0, 0)) << "nothing beyond the rim";
    // About 99 pixels from the centre but inside the glow's bounding square, so this catches a
    // glow that fills its corners.
    EXPECT_EQ(image.pixel(170, 170), qRgb(0, 0, 0));
    // Symmetric left and right, whatever the vector width.
    for (int d = 1; d < 80; d += 7) EXPECT_EQ(image.pixel(100 + d, 100), image.pixel(100 - d, 100)) << d;

    image.fill(qRgb(250, 10, 10));
    // Adds half the colour to what is there: red 250 + 100 is capped at 255, green 10 + 50 gives
    // 60.
    raster.glow(qRgb(200, 100, 0), 100.5, 100.5, 80, 0.5, true);
    EXPECT_EQ(qRed(image.pixel(100, 100)), 255) << "additive saturates";
    EXPECT_NEAR(qGreen(image.pixel(100, 100)), 60, 2);
    EXPECT_EQ(image.pixel(0, 0), qRgb(250, 10, 10));
}

TEST(SplashRaster, UpscalerEnlargesEightTimesBilinearly) {
    QImage source(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) source.setPixel(x, y, qRgb(x * 40, y * 60, 77));
    // 30 rows rather than 4 × 8 = 32, so the target may cut the enlarged picture short.
    QImage target(48, 30, QImage::Format_RGB32);
    BilinearUpscaler up;
    up.scale(source, target);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 48; ++x) {
            // Maps the target pixel's centre back to source coordinates and clamps at the border
            // pixels. For x = 8 this is 8.5 / 8 − 0.5 = 0.5625, so the expected red is 22.5.
            const double sx = std::clamp((x + 0.5) / 8 - 0.5, 0.0, 5.0);
            const double sy = std::clamp((y + 0.5) / 8 - 0.5, 0.0, 3.0);
            const QRgb p = target.pixel(x, y);
            ASSERT_NEAR(qRed(p), sx * 40, 2.5) << x << "," << y;
            ASSERT_NEAR(qGreen(p), sy * 60, 2.5) << x << "," << y;
            ASSERT_NEAR(qBlue(p), 77, 1) << x << "," << y;
        }
    // A second call with the same sizes reuses its tables and gives the same picture.
    const QImage first = target.copy();
    up.scale(source, target);
    EXPECT_EQ(first, target);
}

class SplashPainterFrames : public ::testing::Test {
protected:
    // The random state is shared beyond one fixture, so it is reset on both sides to keep frames
    // independent of the tests that ran before.
    void SetUp() override { resetSplashRandom(); }
    void TearDown() override { resetSplashRandom(); }

    // Scales the swan's own coordinates so that (538.6, 640.85) lands on the canvas centre. At 800
    // × 600 the size is min(640, 252) = 252 and k is about 0.398, so a dot 100 units to the right
    // lands 39.8 pixels right of centre.
    static QPointF swanPoint(const design::SwanDot& d, double w, double h) {
        const double k = std::min(0.8 * w, 0.42 * h) / 632.8;
        return {w / 2 + (d.x - 538.6) * k, h / 2 + (d.y - 640.85) * k};
    }
    // Wordmark dots are fractions of the word's width, measured from its centre. At 800 × 600, l
    // is 252 and gw is min(544, 211.68) = 211.68, and the word's origin sits at y = 300 + 0.72 ×
    // 252, about 481. These formulas and swanPoint() must follow the painter's layout.
    static QPointF wordmarkPoint(const WordmarkDot& d, double w, double h) {
        const double l = std::min(0.8 * w, 0.42 * h);
        const double gw = std::min(0.68 * w, 0.84 * l);
        return {w / 2 + d.x * gw, h / 2 + 0.72 * l + d.y * gw};
    }
    // Percentage, rounded down, of points whose pixel is brighter than 150. The list must not be
    // empty, as its size is the divisor, and the points must lie inside the image in device
    // pixels.
    static int litShare(const QImage& image, const std::vector<QPointF>& points) {
        int lit = 0;
        for (const QPointF& p : points) lit += luminance(image.pixel(int(p.x()), int(p.y()))) > 150;
        return lit * 100 / int(points.size());
    }
    std::vector<QPointF> bigSwanDots(double w, double h) const {
        std::vector<QPointF> out;
        // Smaller dots are skipped because one sampled pixel could miss them: at 800 × 600 a
        // radius over 5 comes out at about 2 pixels or more.
        for (const design::SwanDot& d : design::swanDots)
            if (d.r > 5) out.push_back(swanPoint(d, w, h));
        return out;
    }
    std::vector<QPointF> wordmark(double w, double h) const {
        std::vector<QPointF> out;
        for (const WordmarkDot& d : wordmarkDots) out.push_back(wordmarkPoint(d, w, h));
        return out;
    }
};

TEST_F(SplashPainterFrames, AReducedFrameShowsTheStillSwanAndTheWordmark) {
    SplashTimeline timeline(fullSplashScript());
    SwanParticleField field;
    SplashScenePainter painter;
    const QImage image = painter.render(QSizeF(800, 600), 1.0, {timeline, 0.0, true, field}).copy();
    ASSERT_EQ(image.size(), QSize(800, 600));
    EXPECT_EQ(litShare(image, bigSwanDots(800, 600)), 100);
    EXPECT_GT(litShare(image, wordmark(800, 600)), 90);
    // The corners keep the dark backdrop.
    EXPECT_LT(luminance(image.pixel(2, 2)), 40);
    // Only the underline shimmers: a later reduced frame is the same elsewhere.
    const QImage later = painter.render(QSizeF(800, 600), 1.0, {timeline, 3.0, true, field}).copy();
    // Compares the top 400 rows only, which stay above the wordmark's origin at about y = 481.
    EXPECT_EQ(image.copy(0, 0, 800, 400), later.copy(0, 0, 800, 400));
}

TEST_F(SplashPainterFrames, TheFirstFrameHasNeitherSwanNorWordmark) {
    SplashTimeline timeline(fullSplashScript());
    SwanParticleField field;
    SplashScenePainter painter;
    const QImage image = painter.render(QSizeF(800, 600), 1.0, {timeline, 0.0, false, field}).copy();
    EXPECT_LT(litShare(image, wordmark(800, 600)), 5);
    // The resting 176 px swan is faint (alpha 0.22 at most).
    int bright = 0;
    // Counts pixels above 200 over the whole canvas, so a swan that is already lit would show
    // wherever it stood.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) bright += luminance(image.pixel(x, y)) > 200;
    EXPECT_LT(bright, 30);
}

TEST_F(SplashPainterFrames, TheFinishedSplashIsTheFormedSwanWithItsWordmark) {
    SplashTimeline timeline(fullSplashScript());
    // Finishing at 0.9 s gives the stage times of a first launch that is ready at once, which the
    // times below rely on.
    ASSERT_TRUE(timeline.requestFinish(0.9));
    SwanParticleField field;
    SplashScenePainter painter;
    // 7.5 s: formed at 4.35, wordmark written 4.85–6.45, the shine has passed.
    const QImage image = painter.render(QSizeF(1000, 700), 1.0, {timeline, 7.5, false, field}).copy();
    EXPECT_GT(litShare(image, bigSwanDots(1000, 700)), 95);
    EXPECT_GT(litShare(image, wordmark(1000, 700)), 90);
    // Half way through the title only the left part of the word is written.
    const QImage writing = painter.render(QSizeF(1000, 700), 1.0, {timeline, 5.45, false, field}).copy();
    // At 5.45 s, 0.6 s of the 1.6 s of writing has passed. Dots between −0.3 and 0.3 are left out,
    // as the edge of the writing may be among them.
    std::vector<QPointF> left, right;
    for (const WordmarkDot& d : wordmarkDots) {
        if (d.x < -0.3) left.push_back(wordmarkPoint(d, 1000, 700));
        if (d.x > 0.3) right.push_back(wordmarkPoint(d, 1000, 700));
    }
    EXPECT_GT(litShare(writing, left), litShare(writing, right) + 40);
}

TEST_F(SplashPainterFrames, ThePointerPushesParticlesButNotInReducedFrames) {
    SplashTimeline timeline(fullSplashScript());
    SplashScenePainter painter;
    SwanParticleField still;
    SwanParticleField pushed;
    pushed.setPointer({400, 300});
    QImage a, b;
    for (int n = 0; n < 30; ++n) {
        // Both fields go through the same painter at the same times, so only the pointer can make
        // their frames differ. The displacement is kept in the field, not in the painter.
        a = painter.render(QSizeF(800, 600), 1.0, {timeline, 1.2 + n / 60.0, false, still}).copy();
        b = painter.render(QSizeF(800, 600), 1.0, {timeline, 1.2 + n / 60.0, false, pushed}).copy();
    }
    EXPECT_NE(a, b);
    int moved = 0;
    for (int j = 0; j < kSplashParticleCount; ++j) {
        moved += pushed.offset(j) != QPointF(0, 0);
        ASSERT_EQ(still.offset(j), QPointF(0, 0));
    }
    EXPECT_GT(moved, 5);
    SwanParticleField reducedField;
    // The same pointer position as above, yet a reduced frame must leave all offsets at zero.
    reducedField.setPointer({400, 300});
    painter.render(QSizeF(800, 600), 1.0, {timeline, 1.0, true, reducedField});
    for (int j = 0; j < kSplashParticleCount; ++j) ASSERT_EQ(reducedField.offset(j), QPointF(0, 0));
}

TEST_F(SplashPainterFrames, DeviceScaleAndSizeChangesAndEmptySizes) {
    SplashTimeline timeline(fullSplashScript());
    SwanParticleField field;
    SplashScenePainter painter;
    EXPECT_EQ(painter.render(QSizeF(300, 200), 2.0, {timeline, 0.0, true, field}).size(), QSize(600, 400));
    // 451.5 × 298.5 device pixels become 452 × 299, so a fractional size must not be cut down.
    EXPECT_EQ(painter.render(QSizeF(301, 199), 1.5, {timeline, 0.0, true, field}).size(), QSize(452, 299));
    // A zero width or a zero scale gives a null image instead of a canvas.
    EXPECT_TRUE(painter.render(QSizeF(0, 100), 1.0, {timeline, 0.0, true, field}).isNull());
    EXPECT_TRUE(painter.render(QSizeF(100, 100), 0.0, {timeline, 0.0, true, field}).isNull());
    // At scale 2 the still swan lands on the same logical places.
    const QImage big = painter.render(QSizeF(400, 300), 2.0, {timeline, 0.0, true, field}).copy();
    int lit = 0, total = 0;
    for (const design::SwanDot& d : design::swanDots) {
        if (d.r <= 5) continue;
        // Logical positions are doubled to reach device pixels. k is half that at 800 × 600, so
        // the sampled dots are as large in pixels as there.
        const QPointF p = swanPoint(d, 400, 300) * 2;
        lit += luminance(big.pixel(int(p.x()), int(p.y()))) > 150;
        ++total;
    }
    EXPECT_EQ(lit, total);
}

TEST_F(SplashPainterFrames, ACanvasMadeAheadOnAnotherThreadPaintsTheSameFrames) {
    SplashTimeline timeline(fullSplashScript());
    SwanParticleField plainField;
    SplashScenePainter plain;
    SwanParticleField aheadField;
    SplashScenePainter ahead;
    // join() comes before the first render, so the two threads never use the painter at the same
    // time.
    std::thread([&ahead] { ahead.prepareCanvas(QSizeF(801, 599), 1.5); }).join();
    // Each painter has its own field and paints the same times in the same order, which leaves the
    // prepared canvas as the only difference.
    for (const double t : {0.0, 0.5}) {
        const QImage expected = plain.render(QSizeF(801, 599), 1.5, {timeline, t, false, plainField}).copy();
        EXPECT_EQ(ahead.render(QSizeF(801, 599), 1.5, {timeline, t, false, aheadField}), expected) << t;
    }
    // A canvas made ahead for another size is made anew.
    SplashScenePainter otherSize;
    otherSize.prepareCanvas(QSizeF(300, 200), 1.0);
    SwanParticleField otherField;
    SwanParticleField freshField;
    SplashScenePainter fresh;
    const QImage expected = fresh.render(QSizeF(640, 480), 1.0, {timeline, 0.0, true, freshField}).copy();
    // The 300 × 200 canvas must leave no trace in the 640 × 480 frame, neither in size nor in
    // content.
    EXPECT_EQ(otherSize.render(QSizeF(640, 480), 1.0, {timeline, 0.0, true, otherField}), expected);
    // Empty sizes make nothing.
    SplashScenePainter empty;
    empty.prepareCanvas(QSizeF(0, 100), 1.0);
    empty.prepareCanvas(QSizeF(100, 100), 0.0);
    EXPECT_TRUE(empty.render(QSizeF(0, 100), 1.0, {timeline, 0.0, true, otherField}).isNull());
}

}  // namespace
}  // namespace orvel::shell
