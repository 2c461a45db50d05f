/*
 * Checks the glyph tables, the conversion of vector paths into dots, and the painting of the
 * result. Dot lists travel as flat runs of x, y and radius, which a helper regroups for the
 * geometric tests. Painting is judged from the pixels of off-screen images, and there the swan is
 * the exception: its icon matches the mascot painter rather than its own dot table.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ImageTesting.h"
#include "design/glyphs/GlyphDots.h"
#include "design/glyphs/GlyphIcon.h"
#include "design/glyphs/GlyphTables.h"
#include "design/swan/SwanDotsPainter.h"

using namespace orvel::design;
using orvel::test::paintedPixels;
using orvel::test::paintImage;

namespace {

struct Dot {
    double x, y, r;
};

std::vector<Dot> dotsOf(const std::vector<double>& flat) {
    std::vector<Dot> dots;
    // Testing i + 2 against the size leaves out an incomplete triple and gives no dots for an
    // empty list; subtracting 2 from an unsigned zero would wrap round.
    for (size_t i = 0; i + 2 < flat.size(); i += 3) dots.push_back({flat[i], flat[i + 1], flat[i + 2]});
    return dots;
}

}  // namespace

TEST(GlyphTables, NamesAndPathCountsAreThoseTheKitPromises) {
    // Entries are compared by index, so the order of the table is fixed here as well as the names
    // and counts.
    const std::vector<std::pair<const char*, size_t>> dotCounts{{"chats", 19}, {"settings", 25}, {"profile", 18},
                                                                {"cake", 24},  {"alarm", 30},    {"swan", 65}};
    const auto& dotTable = dotGlyphTable();
    ASSERT_EQ(dotTable.size(), dotCounts.size());
    for (size_t i = 0; i < dotCounts.size(); ++i) {
        EXPECT_STREQ(dotTable[i].name, dotCounts[i].first);
        // A dot takes three numbers, so the 19 dots of chats mean 57 values.
        EXPECT_EQ(dotTable[i].dots.size(), dotCounts[i].second * 3) << dotCounts[i].first;
    }
    const std::vector<std::pair<const char*, size_t>> pathCounts{
        {"phone", 1},   {"video", 2},   {"mic", 3},   {"search", 2},  {"lock", 3},    {"shield", 2},    {"alert", 3},
        {"cal", 4},     {"pin", 2},     {"send", 2},  {"plus", 2},    {"back", 1},    {"feed", 3},      {"bell", 2},
        {"globe", 4},   {"users", 4},   {"clip", 1},  {"smile", 4},   {"vol", 3},     {"file", 2},      {"clock", 2},
        {"monitor", 3}, {"mobile", 2},  {"key", 4},   {"mail", 2},    {"bag", 3},     {"translate", 6}, {"share", 3},
        {"qr", 7},      {"card", 3},    {"heart", 1}, {"comment", 1}, {"refresh", 2}, {"moon", 1},      {"x", 2},
        {"edit", 2},    {"receipt", 3}, {"more2", 3}, {"flag", 2}};
    const auto& pathTable = pathGlyphTable();
    ASSERT_EQ(pathTable.size(), pathCounts.size());
    for (size_t i = 0; i < pathCounts.size(); ++i) {
        EXPECT_STREQ(pathTable[i].name, pathCounts[i].first);
        EXPECT_EQ(pathTable[i].paths.size(), pathCounts[i].second) << pathCounts[i].first;
    }
}

TEST(GlyphTables, FixedRowsOfTheDotGlyphs) {
    const auto chats = dotsOf(glyphDots(QStringLiteral("chats")));
    ASSERT_EQ(chats.size(), 19u);
    const Dot head[] = {{5.0, 19.6, 1.55}, {8.3, 17.6, 1.41}, {5.6, 14.9, 1.38}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(chats[i].x, head[i].x);
        EXPECT_DOUBLE_EQ(chats[i].y, head[i].y);
        EXPECT_DOUBLE_EQ(chats[i].r, head[i].r);
    }
    EXPECT_DOUBLE_EQ(chats.back().x, 16.3);
    EXPECT_DOUBLE_EQ(chats.back().y, 5.2);
    EXPECT_DOUBLE_EQ(chats.back().r, 0.9);
    for (size_t i = 1; i < chats.size(); ++i) EXPECT_LE(chats[i].r, chats[i - 1].r) << "shrinks along the outline";

    const auto settings = dotsOf(glyphDots(QStringLiteral("settings")));
    struct Ring {
        size_t first, count;
        double distance, radius;
    };
    // The rings hold 9, 8 and 8 dots, 25 together, each ring at a fixed distance from the centre
    // (12, 12).
    for (const Ring ring : {Ring{0, 9, 3.6, 1.3}, Ring{9, 8, 7.0, 1.06}, Ring{17, 8, 9.2, 0.9}})
        for (size_t i = ring.first; i < ring.first + ring.count; ++i) {
            EXPECT_NEAR(std::hypot(settings[i].x - 12, settings[i].y - 12), ring.distance, 0.01) << i;
            EXPECT_DOUBLE_EQ(settings[i].r, ring.radius) << i;
        }
    // The inner ring begins straight above the centre, 12 - 3.6 = 8.4, while the outer one begins
    // to its right, 12 + 9.2 = 21.2.
    EXPECT_NEAR(settings[0].x, 12.0, 1e-9);
    EXPECT_NEAR(settings[0].y, 8.4, 1e-9);
    EXPECT_NEAR(settings[17].x, 21.2, 1e-9);
    EXPECT_NEAR(settings[17].y, 12.0, 1e-9);

    const auto swan = dotsOf(glyphDots(QStringLiteral("swan")));
    EXPECT_DOUBLE_EQ(swan.front().x, 14.91);
    EXPECT_DOUBLE_EQ(swan.front().y, 13.04);
    EXPECT_DOUBLE_EQ(swan.front().r, 0.69);
    EXPECT_DOUBLE_EQ(swan.back().x, 4.73);
    EXPECT_DOUBLE_EQ(swan.back().y, 22.14);
    EXPECT_DOUBLE_EQ(swan.back().r, 0.5);
}

// The three paths yield one dot each, and the first is larger than the others, 1.62 against 1.35.
TEST(PathToDots, NearZeroPathsAreSingleDots) {
    const auto dots = dotsOf(glyphDots(QStringLiteral("more2")));
    ASSERT_EQ(dots.size(), 3u);
    const double xs[] = {5, 12, 19};
    const double rs[] = {1.62, 1.35, 1.35};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(dots[i].x, xs[i], 1e-9);
        EXPECT_NEAR(dots[i].y, 12, 1e-9);
        EXPECT_DOUBLE_EQ(dots[i].r, rs[i]);
    }
    // A path that draws nothing at all still places its dot at the first move.
    const auto lone = dotsOf(pathGlyphToDots({QStringLiteral("M7 9")}));
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_DOUBLE_EQ(lone[0].x, 7);
    EXPECT_DOUBLE_EQ(lone[0].y, 9);
}

TEST(PathToDots, ClosedCircleDoesNotRepeatItsStartAndHandleDropsCrowdedPoints) {
    const QString circle = QStringLiteral("M18.5 11.0A7.5 7.5 0 1 1 3.5 11.0A7.5 7.5 0 1 1 18.5 11.0Z");
    const auto ring = dotsOf(pathGlyphToDots({circle}));
    // Length 2 pi 7.5 = 47.1, so n = round(47.1 / 2.35) = 20 points and none repeats the start.
    ASSERT_EQ(ring.size(), 20u);
    for (const Dot& d : ring) EXPECT_NEAR(std::hypot(d.x - 11, d.y - 11), 7.5, 0.01);
    // The dots begin at the start of the path, so the closing point at the same place must be left
    // out or two dots would coincide.
    EXPECT_NEAR(ring.front().x, 18.5, 1e-6);

    const auto handle = dotsOf(pathGlyphToDots({QStringLiteral("M20.5 20.5 16.5 16.5")}));
    // An open path keeps both ends, hence the + 1: 5.66 / 2.35 is 2.41, which rounds to 2 and
    // gives 3 dots.
    ASSERT_EQ(handle.size(), 3u);  // round(5.66 / 2.35) + 1
    const auto search = dotsOf(glyphDots(QStringLiteral("search")));
    // The handle's inner point lies within 1.55 of the ring and is dropped.
    EXPECT_EQ(search.size(), 20u + 2u);
    // Compares all pairs, so the spacing holds between dots of different paths as well as between
    // neighbours on one. The small allowance absorbs rounding.
    for (size_t i = 0; i < search.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_GE(std::hypot(search[i].x - search[j].x, search[i].y - search[j].y), 1.55 - 1e-9);
}

TEST(PathToDots, RadiiShrinkAlongTheDrawingOrder) {
    const auto plus = dotsOf(glyphDots(QStringLiteral("plus")));
    ASSERT_GT(plus.size(), 3u);
    const double n = double(plus.size());
    EXPECT_DOUBLE_EQ(plus[0].r, 1.62);
    // The first dot has its own radius; the others shrink evenly to 1.42 - 0.5 = 0.92 at the last
    // one, where j equals n - 1.
    for (size_t j = 1; j < plus.size(); ++j) EXPECT_NEAR(plus[j].r, 1.42 - 0.5 * double(j) / (n - 1), 1e-12);
    // Two dots: the second divides by 1.
    const auto two = dotsOf(pathGlyphToDots({QStringLiteral("M0 0h2.35")}));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_DOUBLE_EQ(two[1].r, 1.42 - 0.5);
}

TEST(PathToDots, BadPathsAreLeftOutAndUnknownNamesAreEmpty) {
    const auto dots = pathGlyphToDots({QStringLiteral("M0 0 Q"), QStringLiteral("M5 12h.01")});
    // This is the flat list, so 3 is one dot: the short second path yields it and the malformed
    // first one adds nothing.
    EXPECT_EQ(dots.size(), 3u);
    EXPECT_TRUE(glyphDots(QStringLiteral("no-such-glyph")).empty());
    // Comparing addresses shows that both calls return a reference to the same stored list.
    EXPECT_EQ(&glyphDots(QStringLiteral("back")), &glyphDots(QStringLiteral("back"))) << "computed once";
}

TEST(GlyphPainting, EveryGlyphDrawsInsideItsBoxAndUnknownDrawsNothing) {
    for (const QString& name : glyphNames()) {
        const QImage image = paintImage(QSize(48, 48), [&](QPainter& p) {
            p.translate(12, 12);
            paintGlyphIcon(p, name, 24, Qt::black);
        });
        // The lower limit keeps a blank image from passing the check for stray pixels below.
        EXPECT_GT(paintedPixels(image), 20) << name.toStdString();
        // Nothing lands more than a dot radius outside the 24 px box.
        int outside = 0;
        // The box covers 12 to 36 on the canvas, and a margin of 2 px around it allows ink on
        // pixels 10 to 37.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                if ((x < 10 || y < 10 || x >= 38 || y >= 38) && qAlpha(image.pixel(x, y)) > 0) ++outside;
        EXPECT_EQ(outside, 0) << name.toStdString();
    }
    const QImage unknown = paintImage(QSize(24, 24), [](QPainter& p) { paintGlyphIcon(p, "nope", 24, Qt::black); });
    EXPECT_EQ(paintedPixels(unknown), 0);
}

TEST(GlyphPainting, SwanShowsTheStillMascotNotTheDotTableEntry) {
    const QImage icon = paintImage(QSize(64, 64), [](QPainter& p) { paintGlyphIcon(p, "swan", 64, Qt::black); });
    const QImage mascot = paintImage(QSize(64, 64), [](QPainter& p) {
        paintSwanDots(p, QSizeF(64, 64), SwanPaintArgs{Qt::black, false, OrvelSwanMode::still, 5.0});
    });
    const QImage table = paintImage(QSize(64, 64), [](QPainter& p) {
        paintGlyph(p, QSizeF(64, 64), glyphDots(QStringLiteral("swan")), Qt::black);
    });
    // Both comparisons are needed: the match alone would prove little if the table drew the same
    // picture as the mascot.
    EXPECT_EQ(orvel::test::differingPixels(icon, mascot), 0);
    EXPECT_GT(orvel::test::differingPixels(icon, table), 50);
}

TEST(GlyphPainting, GlyphIconItemSizesItsBox) {
    GlyphIcon icon;
    icon.setName(QStringLiteral("mic"));
    icon.setGlyphSize(18);
    EXPECT_DOUBLE_EQ(icon.implicitWidth(), 18);
    EXPECT_DOUBLE_EQ(icon.implicitHeight(), 18);
}
