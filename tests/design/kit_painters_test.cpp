#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "design/kit/avatar/AvatarFill.h"
#include "design/kit/buttons/BusyRing.h"
#include "design/kit/rows/RowPainters.h"

using namespace orvel::design;

namespace {

// Paints `item` at its size into a transparent image of `canvas`.
QImage paintOf(PaintedImageItem& item, QSize canvas = {48, 48}) {
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    item.paint(&p);
    return image;
}

bool inked(const QImage& image, QPointF at) { return qAlpha(image.pixel(at.toPoint())) > 128; }

bool blank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return false;
    return true;
}

}  // namespace

TEST(RowPainters, StrokesFollowTheirPaths) {
    ChevronPainter chevron;
    chevron.setSize({24, 24});
    chevron.setColor(Qt::black);
    const QImage c = paintOf(chevron);
    EXPECT_TRUE(inked(c, {0.7 * 24 - 0.5, 0.5 * 24}));  // the point of the chevron
    EXPECT_FALSE(inked(c, {0.2 * 24, 0.5 * 24}));       // open on the left

    TickPainter tick;
    tick.setSize({24, 24});  // s = 1
    tick.setColor(Qt::black);
    const QImage t = paintOf(tick);
    EXPECT_TRUE(inked(t, {9.5, 16.5}));
    EXPECT_TRUE(inked(t, {14, 12}));
    EXPECT_FALSE(inked(t, {5, 20}));
}

TEST(RowPainters, RefuseSizesAndValuesThatAreNotNumbers) {
    EXPECT_FALSE(paintableSize({std::nan(""), 10}));
    EXPECT_FALSE(paintableSize({10, INFINITY}));
    EXPECT_FALSE(paintableSize({0, 10}));
    EXPECT_TRUE(paintableSize({12, 12}));

    ChevronPainter chevron;  // never laid out: 0 x 0
    chevron.setColor(Qt::black);
    EXPECT_TRUE(blank(paintOf(chevron)));

    BusyRing ring;
    ring.setSize({18, 18});
    ring.setColor(Qt::black);
    ring.setStrokeWidth(std::nan(""));
    EXPECT_EQ(ring.strokeWidth(), 2.0);
    ring.setStrokeWidth(-1);
    EXPECT_EQ(ring.strokeWidth(), 2.0);
    EXPECT_FALSE(blank(paintOf(ring)));
    ring.setStrokeWidth(40);  // wider than the box: nothing left to draw
    EXPECT_TRUE(blank(paintOf(ring)));

    AvatarFill fill;
    fill.setSize({48, 48});
    fill.setFirst(Qt::red);
    fill.setSecond(Qt::blue);
    fill.setRadius(std::nan(""));
    EXPECT_EQ(fill.radius(), 0.0);
    fill.setRadius(24);
    const QImage round = paintOf(fill);
    EXPECT_FALSE(inked(round, {1, 1}));  // a circle leaves the corners empty
    // The gradient runs from the top (first colour) to the bottom (second).
    EXPECT_GT(qRed(round.pixel(20, 3)), qBlue(round.pixel(20, 3)));
    EXPECT_GT(qBlue(round.pixel(28, 44)), qRed(round.pixel(28, 44)));
}

TEST(RowPainters, TheSpinnerRingIsOpenOnlyAtTwelve) {
    GapRing ring;
    ring.setSize({28, 28});
    ring.setColor(Qt::black);
    ring.setStrokeWidth(3);
    const QImage image = paintOf(ring, {28, 28});
    // On the stroke (radius 12.5 about the centre), every way round but the top.
    EXPECT_FALSE(inked(image, {14, 1.5}));
    EXPECT_TRUE(inked(image, {26.5, 14}));
    EXPECT_TRUE(inked(image, {14, 26.5}));
    EXPECT_TRUE(inked(image, {1.5, 14}));
    // The gap is 50 degrees wide: 40 degrees from twelve is drawn again on both sides.
    const double r = 12.5, a = 40 * M_PI / 180;
    EXPECT_TRUE(inked(image, {14 + r * std::sin(a), 14 - r * std::cos(a)}));
    EXPECT_TRUE(inked(image, {14 - r * std::sin(a), 14 - r * std::cos(a)}));
    EXPECT_FALSE(inked(image, {14, 14}));
}
