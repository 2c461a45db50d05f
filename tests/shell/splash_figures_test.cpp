#include <gtest/gtest.h>

#include <cmath>

#include "shell/splash/CueFigures.h"

namespace orvel::shell {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Distance from p to the outline of a w × h rectangle with corner radius rho centred on the origin.
double distanceToRoundedRect(QPointF p, double w, double h, double rho) {
    const double qx = std::abs(p.x()) - (w / 2 - rho);
    const double qy = std::abs(p.y()) - (h / 2 - rho);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return std::abs(outside + std::min(std::max(qx, qy), 0.0) - rho);
}

struct RectCase {
    double f;
    double x;
    double y;
};

TEST(SplashFigures, PointOnRoundedRectWalksThePerimeterClockwiseFromTheTopLeft) {
    // 100 × 60 with radius 10: straight parts 80 and 40, arcs 5π each, perimeter 240 + 20π.
    const double perimeter = 240 + 20 * kPi;
    const double arc = 5 * kPi;
    const RectCase cases[] = {
        {0, -40, -30},
        {80 / perimeter, 40, -30},
        {(80 + arc) / perimeter, 50, -20},
        {(80 + arc + 40) / perimeter, 50, 20},
        {0.5, 40, 30},
        {(200 + 3 * arc) / perimeter, -50, 20},
        {(240 + 3 * arc) / perimeter, -50, -20},
        {1, -40, -30},
        {1.0000001, -40, -30},  // runs past the end: the start point
    };
    for (const RectCase& c : cases) {
        const QPointF p = pointOnRoundedRect(c.f, 100, 60, 10);
        EXPECT_NEAR(p.x(), c.x, 1e-9) << "f=" << c.f;
        EXPECT_NEAR(p.y(), c.y, 1e-9) << "f=" << c.f;
    }
    // The middle of the top-right arc sits at 45°.
    const QPointF mid = pointOnRoundedRect((80 + arc / 2) / perimeter, 100, 60, 10);
    EXPECT_NEAR(mid.x(), 40 + 10 * std::cos(kPi / 4), 1e-9);
    EXPECT_NEAR(mid.y(), -20 - 10 * std::sin(kPi / 4), 1e-9);
}

TEST(SplashFigures, PointOnRoundedRectStaysOnTheOutlineAndMovesEvenly) {
    QPointF last = pointOnRoundedRect(0, 100, 60, 10);
    const double step = (240 + 20 * kPi) / 1000;
    for (int i = 1; i <= 1000; ++i) {
        const QPointF p = pointOnRoundedRect(i / 1000.0, 100, 60, 10);
        EXPECT_LT(distanceToRoundedRect(p, 100, 60, 10), 1e-9) << i;
        // Chord never longer than the arc length walked, and hardly shorter.
        const double chord = std::hypot(p.x() - last.x(), p.y() - last.y());
        EXPECT_LE(chord, step + 1e-9) << i;
        EXPECT_GT(chord, step * 0.99) << i;
        last = p;
    }
}

TEST(SplashFigures, FigureSizeIsTheSmallerOfWidthAndSixTenthsOfHeight) {
    // The robot's head outline starts at (−0.39 g + 0.16 g, −0.31 g) from (cx, cy + 0.04 g).
    struct Case {
        double w;
        double h;
        double g;
    } cases[] = {{1920, 1080, 648}, {400, 1000, 400}, {600, 1000, 600}, {601, 1000, 600}};
    for (const Case& c : cases) {
        const FigurePoint p = figurePoint(OrvelSplashCue::robot, {0, 0.5, 0.1}, 0, 1, c.w, c.h);
        EXPECT_NEAR(p.x, c.w / 2 - 0.23 * c.g, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(p.y, c.h / 2 + 0.04 * c.g - 0.31 * c.g, 1e-9) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(p.alpha, 0.9);
        EXPECT_DOUBLE_EQ(p.scale, 0.9);
    }
}

class RobotFigure : public ::testing::Test {
protected:
    static constexpr double W = 1920, H = 1080, g = 648, cx = 960, hy = 540 + 0.04 * 648;
    static FigurePoint at(double along, double across, double role, double tau) {
        return figurePoint(OrvelSplashCue::robot, {along, across, role}, 2.0, 2.0 + tau, W, H);
    }
};

TEST_F(RobotFigure, RolesPickHeadSmileEyesEarsAndAntenna) {
    for (double along : {0.0, 0.13, 0.5, 0.77, 0.99}) {
        const FigurePoint head = at(along, 0.3, 0.2, 0.5);
        EXPECT_LT(distanceToRoundedRect({head.x - cx, head.y - hy}, 0.78 * g, 0.62 * g, 0.16 * g), 1e-9);

        // The smile is an arc of an ellipse below the head centre, breathing with sin(2τ).
        const double tau = 0.5;
        const FigurePoint smile = at(along, 0.5, 0.9, tau);
        const double rx = 0.176 * g * (0.1 * std::sin(2 * tau) + 0.9);
        const double ry = 0.112 * g;
        const double ex = (smile.x - cx) / rx;
        const double ey = (smile.y - hy - 0.06 * g) / ry;
        EXPECT_NEAR(ex * ex + ey * ey, 1, 1e-9);
        EXPECT_GT(smile.y, hy + 0.06 * g) << "the smile curves downwards";
        EXPECT_DOUBLE_EQ(smile.alpha, 0.95);

        // Role 0.39 is the left eye ring (k = 0); its radius follows `across`.
        const FigurePoint ring = at(along, 0.75, 0.39, tau);
        EXPECT_NEAR(std::hypot(ring.x - (cx - 0.17 * g), ring.y - (hy - 0.07 * g)), 0.115 * g + 0.25 * 0.012 * g, 1e-9);
        EXPECT_DOUBLE_EQ(ring.alpha, 0.9);
        // The right ring is the same ring moved 0.34 g to the right.
        const FigurePoint right = at(along, 0.75, 0.62, tau);
        EXPECT_NEAR(right.x - ring.x, 0.34 * g, 1e-9);
        EXPECT_NEAR(right.y, ring.y, 1e-9);
    }
    // Pupils (k ≥ 0.55) wander near the eye centre, fully opaque.
    const FigurePoint pupil = at(0.3, 0.64, 0.39 + 0.23 * 0.7, 0.5);
    EXPECT_LT(std::hypot(pupil.x - (cx - 0.17 * g), pupil.y - (hy - 0.07 * g)), 0.1 * g);
    EXPECT_DOUBLE_EQ(pupil.alpha, 1.0);
    EXPECT_DOUBLE_EQ(pupil.scale, 0.95);
    // Ears: the side follows `along`.
    EXPECT_GT(at(0.7, 0.5, 0.3, 0).x, cx + 0.4 * g);
    EXPECT_LT(at(0.2, 0.5, 0.3, 0).x, cx - 0.4 * g);
    // Antenna stem below the ball, ball blinking with sin(6τ).
    const FigurePoint stem = at(0.3, 0.5, 0.36, 0);
    EXPECT_DOUBLE_EQ(stem.x, cx);
    EXPECT_NEAR(stem.y, hy - 0.31 * g - 0.05 * g, 1e-9);
    const FigurePoint ball = at(0.6, 0.5, 0.36, 0.2);
    EXPECT_NEAR(ball.y, hy - 0.44 * g, 1e-9);
    EXPECT_NEAR(ball.alpha, 0.45 * std::sin(1.2) + 0.55, 1e-12);
}

TEST_F(RobotFigure, EyesBlinkToATenthOfTheirHeightAtOnePointOneSeconds) {
    const double ey = hy - 0.07 * g;
    // A ring point at 90° (along = 0.25 turn of 6.283) measures the eye's height.
    const double along = 0.25;
    const double open = at(along, 0.5, 0.45, 0.5).y - ey;
    struct Case {
        double tau;
        double squash;
    } cases[] = {{1.1, 0.1}, {1.0, 1.0}, {1.2, 1.0}, {1.15, 0.55}, {2.8, 0.1}, {0.5, 1.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR((at(along, 0.5, 0.45, c.tau).y - ey) / open, c.squash, 1e-6) << "tau=" << c.tau;
    }
}

TEST(SplashFigures, PhoneShakesOnlyInTheFirstSixTenthsOfEachRing) {
    const double W = 1000, H = 1000, g = 600;
    const CueParticle handle{0.4, 0.3, 0.1};
    const CueParticle piece{0.4, 0.3, 0.5};
    for (const CueParticle& p : {handle, piece}) {
        const FigurePoint still = figurePoint(OrvelSplashCue::call, p, 1, 1 + 0.8, W, H);
        for (double tau : {0.6, 0.9, 1.39, 2.0, 2.7, 3.6}) {
            const FigurePoint q = figurePoint(OrvelSplashCue::call, p, 1, 1 + tau, W, H);
            EXPECT_NEAR(q.x, still.x, 1e-9) << tau;
            EXPECT_NEAR(q.y, still.y, 1e-9) << tau;
        }
        const FigurePoint shaking = figurePoint(OrvelSplashCue::call, p, 1, 1.3, W, H);
        EXPECT_GT(std::hypot(shaking.x - still.x, shaking.y - still.y), 0.5);
        EXPECT_DOUBLE_EQ(shaking.alpha, 1.0);
    }
    // At rest the handle lies on its arc around the figure centre.
    const FigurePoint rest = figurePoint(OrvelSplashCue::call, handle, 0, 0.8, W, H);
    EXPECT_NEAR(std::hypot(rest.x - (500 - 0.1 * g), rest.y - (500 + 0.065 * g)), 0.25 * g - 0.2 * 0.06 * g, 1e-9);
    // The waves pulse, the outer one later: alpha 0.35 + 0.65 max(sin(5τ − 1.3 o), 0).
    const FigurePoint inner = figurePoint(OrvelSplashCue::call, {0.5, 0.5, 0.7}, 0, 0.2, W, H);
    const FigurePoint outer = figurePoint(OrvelSplashCue::call, {0.5, 0.5, 0.9}, 0, 0.2, W, H);
    EXPECT_NEAR(inner.alpha, 0.35 + 0.65 * std::sin(1.0), 1e-12);
    EXPECT_NEAR(outer.alpha, 0.35, 1e-12);
    EXPECT_NEAR(std::hypot(outer.x - (500 - 0.1 * g), outer.y - (500 + 0.065 * g)), 0.48 * g, 1e-9);
}

TEST(SplashFigures, LockShackleDropsIntoPlaceBetweenPointThreeFiveAndPointSevenFive) {
    const double W = 1000, H = 1000, g = 600;
    for (double along : {0.05, 0.5, 0.95}) {
        const CueParticle shackle{along, 0.5, 0.6};
        const FigurePoint closed = figurePoint(OrvelSplashCue::lock, shackle, 0, 0.75, W, H);
        for (double tau : {0.0, 0.2, 0.35}) {
            const FigurePoint open = figurePoint(OrvelSplashCue::lock, shackle, 0, tau, W, H);
            EXPECT_NEAR(closed.y - open.y, 0.09 * g, 1e-9) << along << " " << tau;
            EXPECT_NEAR(closed.x, open.x, 1e-9);
        }
        const FigurePoint later = figurePoint(OrvelSplashCue::lock, shackle, 0, 3.0, W, H);
        EXPECT_NEAR(later.y, closed.y, 1e-9);
        const FigurePoint midway = figurePoint(OrvelSplashCue::lock, shackle, 0, 0.55, W, H);
        EXPECT_NEAR(closed.y - midway.y, 0.045 * g, 1e-9);
    }
    // Closed shackle: the legs end on the body's top edge and the arch peaks 0.23 g above it.
    const double top = 500 + 0.12 * g - 0.2 * g;
    EXPECT_NEAR(figurePoint(OrvelSplashCue::lock, {0, 0.5, 0.6}, 0, 1, W, H).y, top, 1e-9);
    EXPECT_NEAR(figurePoint(OrvelSplashCue::lock, {1, 0.5, 0.6}, 0, 1, W, H).y, top, 1e-9);
    EXPECT_NEAR(figurePoint(OrvelSplashCue::lock, {0.5, 0.5, 0.6}, 0, 1, W, H).y, top - 0.23 * g, 1e-9);
    // The keyhole brightens once the lock has closed.
    EXPECT_NEAR(figurePoint(OrvelSplashCue::lock, {0.5, 0.5, 0.9}, 0, 0.2, W, H).alpha, 0.6, 1e-12);
    EXPECT_NEAR(figurePoint(OrvelSplashCue::lock, {0.5, 0.5, 0.96}, 0, 1, W, H).alpha,
                0.4 * (0.4 * std::sin(4.0) + 0.6) + 0.6, 1e-12);
}

TEST(SplashFigures, BubbleTailAndTypingDots) {
    const double W = 1000, H = 1000, g = 600, cx = 500, cy = 500;
    const double left = cx - 0.43 * g, bottom = cy + 0.28 * g;
    const FigurePoint footA = figurePoint(OrvelSplashCue::bubble, {0, 0.5, 0.8}, 0, 1, W, H);
    const FigurePoint tip = figurePoint(OrvelSplashCue::bubble, {0.5, 0.5, 0.8}, 0, 1, W, H);
    const FigurePoint footB = figurePoint(OrvelSplashCue::bubble, {0.9999999, 0.5, 0.8}, 0, 1, W, H);
    EXPECT_NEAR(footA.x, left + 0.144 * g, 1e-9);
    EXPECT_NEAR(footA.y, bottom, 1e-9);
    EXPECT_NEAR(tip.x, left - 0.02 * g, 1e-9);
    EXPECT_NEAR(tip.y, bottom + 0.14 * g, 1e-9);
    EXPECT_NEAR(footB.x, left + 0.274 * g, 1e-4);
    // Three typing dots, each lifted by its own phase of sin(6t − 0.9 n).
    const double t = 0.5;
    for (int n = 0; n < 3; ++n) {
        const double role = 0.84 + (n + 0.5) / 3 * 0.16;
        const FigurePoint dot = figurePoint(OrvelSplashCue::bubble, {0, 0.5, role}, 0, t, W, H);
        EXPECT_NEAR(dot.x, cx + (n - 1) * 0.15 * g, 1e-9) << n;
        EXPECT_NEAR(dot.y, cy - 0.05 * std::max(std::sin(6 * t - 0.9 * n), 0.0) * g, 1e-9) << n;
    }
    // The outline ripples by absolute time, not by the figure's age.
    const FigurePoint a = figurePoint(OrvelSplashCue::bubble, {0.1, 0.5, 0.3}, 0, 2, W, H);
    const FigurePoint b = figurePoint(OrvelSplashCue::bubble, {0.1, 0.5, 0.3}, 1, 2, W, H);
    EXPECT_DOUBLE_EQ(a.y, b.y);
}

TEST(SplashFigures, VortexFlowAndLine) {
    const double W = 1600, H = 900, g = 540;
    // A particle with along = 0 circles the axis at 0.04 g near the bottom; spread multiplies the spin.
    for (double spread : {1.0, 2.8}) {
        const double tau = 0.3;
        const FigurePoint v = figurePoint(OrvelSplashCue::vortex, {0, 0.25, 0.5}, 1, 1 + tau, W, H, spread);
        const double angle = 0.25 * 6.283 + tau * 5.2 * spread;
        EXPECT_NEAR(v.x, 800 + std::cos(angle) * 0.04 * g, 1e-9);
        EXPECT_NEAR(v.y, 450 + 0.5 * H * 0.42 + std::sin(angle) * 0.04 * g * 0.16, 1e-9);
        const double near = 0.45 * std::sin(angle) + 0.55;
        EXPECT_NEAR(v.alpha, 0.55 * near + 0.45, 1e-12);
        EXPECT_NEAR(v.scale, 0.4 * near + 0.75, 1e-12);
    }
    // Flow: from 8 % left of the canvas to 8 % right of it, and staying there.
    EXPECT_NEAR(figurePoint(OrvelSplashCue::flow, {0.5, 0.5, 0}, 0, 0, W, H).x, -0.08 * W, 1e-9);
    EXPECT_NEAR(figurePoint(OrvelSplashCue::flow, {0.5, 0.5, 0}, 0, 0.9, W, H).x, 0.5 * W, 1e-9);
    EXPECT_NEAR(figurePoint(OrvelSplashCue::flow, {0.5, 0.5, 0}, 0, 5, W, H).x, 1.08 * W, 1e-9);
    // Starts are staggered by along: a high along sets off first.
    EXPECT_GT(figurePoint(OrvelSplashCue::flow, {1, 0.5, 0}, 0, 0.8, W, H).x,
              figurePoint(OrvelSplashCue::flow, {0, 0.5, 0}, 0, 0.8, W, H).x);
    // Line: spans 6 % to 94 % of the width on a travelling wave.
    const FigurePoint first = figurePoint(OrvelSplashCue::line, {0, 0.5, 0}, 0, 0.2, W, H);
    const FigurePoint last = figurePoint(OrvelSplashCue::line, {1, 1, 0}, 0, 0.2, W, H);
    EXPECT_NEAR(first.x, 0.06 * W, 1e-9);
    EXPECT_NEAR(first.y, 450 + std::sin(-1.0) * H * 0.018, 1e-9);
    EXPECT_NEAR(last.x, 0.94 * W, 1e-9);
    EXPECT_NEAR(last.y, 450 + std::sin(14 - 1.0) * H * 0.018 + 2, 1e-9);
    EXPECT_DOUBLE_EQ(last.alpha, 1.0);
}

TEST(SplashFigures, CueTextsAndCycle) {
    EXPECT_EQ(cueText(OrvelSplashCue::robot), "OrvelSplashCue.robot");
    EXPECT_EQ(cueText(OrvelSplashCue::line), "OrvelSplashCue.line");
    EXPECT_EQ(nextCue(OrvelSplashCue::line), OrvelSplashCue::robot);
    EXPECT_EQ(nextCue(OrvelSplashCue::vortex), OrvelSplashCue::flow);
    EXPECT_DOUBLE_EQ(cueHoldSeconds(OrvelSplashCue::robot), 1.7);
    EXPECT_DOUBLE_EQ(cueHoldSeconds(OrvelSplashCue::vortex), 1.8);
    EXPECT_DOUBLE_EQ(cueHoldSeconds(OrvelSplashCue::line), 1.4);
}

}  // namespace
}  // namespace orvel::shell
