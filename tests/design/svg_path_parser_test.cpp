#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "design/glyphs/PathMeasure.h"
#include "design/glyphs/SvgPathParser.h"

using namespace orvel::design;

namespace {

QPointF endPoint(const QPainterPath& path) { return path.elementAt(path.elementCount() - 1); }

void expectNear(QPointF a, QPointF b, const char* what, double eps = 1e-6) {
    EXPECT_NEAR(a.x(), b.x(), eps) << what;
    EXPECT_NEAR(a.y(), b.y(), eps) << what;
}

}  // namespace

TEST(SvgPathParser, CommandsLandOnTheirEndPoints) {
    struct Case {
        const char* data;
        QPointF end;
        double length;  // < 0: not checked
    };
    const Case cases[] = {
        {"M1 2L4 6", {4, 6}, 5},
        {"M1 2l3 4", {4, 6}, 5},
        {"M1 1H5V4", {5, 4}, 7},
        {"M1 1h4v3h-4", {1, 4}, 11},
        {"M0 0 3 4 3 10", {3, 10}, 11},   // pairs after a move are line-tos
        {"m1 1 3 4", {4, 5}, 5},          // ... relative after a relative move
        {"M0 0L1 0 1 1 0 1", {0, 1}, 3},  // implicit repeats of a line-to
        {"M0 0C0 0 10 0 10 0", {10, 0}, 10},
        {"M0 0c0 0 10 0 10 0s10 0 10 0", {20, 0}, 20},
        {"M0 0Q5 0 10 0T20 0", {20, 0}, 20},
        {"M0 0q5 0 10 0t10 0", {20, 0}, 20},
        {"M0 0h1e1", {10, 0}, 10},                   // exponent
        {"M.5.5h.5", {1, 0.5}, 0.5},                 // packed fractions
        {"M3.85 8.62l4.78-4.77", {8.63, 3.85}, -1},  // sign as separator
        {"M1,2 L3 , 4", {3, 4}, -1},                 // commas separate numbers
    };
    for (const Case& c : cases) {
        QString error;
        const auto parsed = parseSvgPath(QString::fromLatin1(c.data), &error);
        ASSERT_TRUE(parsed) << c.data << ": " << error.toStdString();
        expectNear(endPoint(parsed->path), c.end, c.data);
        if (c.length >= 0) {
            EXPECT_NEAR(PathMeasure(parsed->path).totalLength(), c.length, 1e-3) << c.data;
        }
    }
}

TEST(SvgPathParser, SmoothCurvesReflectThePreviousControlPoint) {
    // The smooth cubic mirrors (5, -5) about (10, 0) to (15, 5); the quadratic likewise.
    const auto cubic = parseSvgPath(u"M0 0C0 -5 5 -5 10 0S20 5 20 0");
    ASSERT_TRUE(cubic);
    expectNear(cubic->path.elementAt(4), QPointF(15, 5), "reflected cubic control");
    // Without a preceding cubic the first control is the current point.
    const auto lone = parseSvgPath(u"M2 3S5 5 6 3");
    ASSERT_TRUE(lone);
    expectNear(lone->path.elementAt(1), QPointF(2, 3), "unreflected control");

    const auto quad = parseSvgPath(u"M0 0Q5 -5 10 0T20 0");
    ASSERT_TRUE(quad);
    // QPainterPath stores quadratics as cubics: control = end + 2/3 (q - end) for the second handle.
    const QPointF secondHandle = quad->path.elementAt(5);
    expectNear(secondHandle, QPointF(20, 0) + 2.0 / 3.0 * (QPointF(15, 5) - QPointF(20, 0)), "reflected quad");
}

TEST(SvgPathParser, ArcsFollowTheFlagsAndRadiusCorrection) {
    struct Case {
        const char* data;
        double length;
        QRectF bounds;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        // A full circle as two half arcs ending in Z.
        {"M18.5 11.0A7.5 7.5 0 1 1 3.5 11.0A7.5 7.5 0 1 1 18.5 11.0Z", 2 * pi * 7.5, {3.5, 3.5, 15, 15}},
        // The sweep flag picks the side: 1 turns clockwise on screen (over the top from the left), 0 under.
        {"M0 0A5 5 0 0 1 10 0", pi * 5, {0, -5, 10, 5}},
        {"M0 0A5 5 0 0 0 10 0", pi * 5, {0, 0, 10, 5}},
        // Small and large arc of the same circle.
        {"M0 5A5 5 0 0 1 5 0", pi * 5 / 2, {0, 0, 5, 5}},
        {"M0 5A5 5 0 1 1 5 0", pi * 5 * 1.5, {-5, -5, 10, 10}},
        // Radii too small are scaled up until the arc fits.
        {"M0 0A1 1 0 0 1 10 0", pi * 5, {0, -5, 10, 5}},
        // Packed flags and relative end point.
        {"M0 0a5 5 0 0010 0", pi * 5, {0, 0, 10, 5}},
        // Zero radius draws a straight line.
        {"M0 0A0 4 0 0 1 10 0", 10, {0, 0, 10, 0}},
    };
    for (const Case& c : cases) {
        QString error;
        const auto parsed = parseSvgPath(QString::fromLatin1(c.data), &error);
        ASSERT_TRUE(parsed) << c.data << ": " << error.toStdString();
        EXPECT_NEAR(PathMeasure(parsed->path).totalLength(), c.length, 1e-3) << c.data;
        const QRectF b = parsed->path.boundingRect();
        EXPECT_NEAR(b.left(), c.bounds.left(), 1e-2) << c.data;
        EXPECT_NEAR(b.top(), c.bounds.top(), 1e-2) << c.data;
        EXPECT_NEAR(b.width(), c.bounds.width(), 1e-2) << c.data;
        EXPECT_NEAR(b.height(), c.bounds.height(), 1e-2) << c.data;
    }
    // An ellipse turned by 90 degrees: its long axis stands upright.
    const auto rotated = parseSvgPath(u"M0 -10A10 4 90 1 1 0 10A10 4 90 1 1 0 -10");
    ASSERT_TRUE(rotated);
    EXPECT_NEAR(rotated->path.boundingRect().height(), 20.0, 0.01);
    EXPECT_NEAR(rotated->path.boundingRect().width(), 8.0, 0.01);
}

TEST(SvgPathParser, CloseReturnsToTheSubpathStartAndRecordsTheFirstMove) {
    const auto parsed = parseSvgPath(u"M2 2h4v4z l1 1 M10 10h1");
    ASSERT_TRUE(parsed);
    expectNear(parsed->firstMove, QPointF(2, 2), "first move");
    // After "z" the relative line starts at the subpath's start (2, 2).
    bool sawLineTo33 = false;
    for (int i = 0; i < parsed->path.elementCount(); ++i)
        if (QPointF(parsed->path.elementAt(i)) == QPointF(3, 3)) sawLineTo33 = true;
    EXPECT_TRUE(sawLineTo33);
    const auto empty = parseSvgPath(u"  ");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->path.isEmpty());
    expectNear(empty->firstMove, QPointF(0, 0), "no move");
}

TEST(SvgPathParser, MalformedDataIsRefusedWithTheOffset) {
    struct Case {
        const char* data;
        const char* says;
    };
    const Case cases[] = {
        {"M1 2 X3 4", "unexpected character 'X' at offset 5"},
        {"L1 2", "must begin with a move-to"},
        {"M1", "expected a number for 'M'"},
        {"M0 0A5 5 0 2 1 10 0", "expected an arc flag"},
        {"M0 0C1 2 3", "expected a number for 'C'"},
        {"M0 0Z 3", "unexpected character '3'"},
        {"M0 0h1e", "unexpected character 'e'"},
        {"M0 0h-", "expected a number for 'h'"},
        {"M1 2L,3 4", "expected a number for 'L'"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(parseSvgPath(QString::fromLatin1(c.data), &error)) << c.data;
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << c.data << " -> " << error.toStdString();
    }
}

TEST(PathMeasure, WalksContoursInTurnAndSkipsEmptyOnes) {
    const auto parsed = parseSvgPath(u"M0 0h10 M5 5 M0 20v10");
    ASSERT_TRUE(parsed);
    const PathMeasure m(parsed->path);
    EXPECT_EQ(m.contourCount(), 2);
    EXPECT_DOUBLE_EQ(m.totalLength(), 20);
    expectNear(m.pointAt(4), QPointF(4, 0), "on the first contour");
    expectNear(m.pointAt(13), QPointF(0, 23), "continues on the next");
    expectNear(m.pointAt(99), QPointF(0, 30), "beyond the end");
    expectNear(m.firstContourStart(), QPointF(0, 0), "start");
}
