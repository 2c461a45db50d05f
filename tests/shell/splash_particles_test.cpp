/*
 * Checks the splash's number generator, the parameter lists drawn from it, the pointer physics of
 * single dots and the layout of the wordmark. The lists are filled on first use from one shared
 * generator, so the order in which they are touched decides their values. The list tests replay
 * that order on a private SplashRandom and compare draw by draw. The field tests move one dot step
 * by step around a fixed home position, and the last test measures the dot table as it stands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "shell/splash/SplashRandom.h"
#include "shell/splash/SwanParticleField.h"
#include "shell/splash/WordmarkDots.h"

namespace orvel::shell {
namespace {

// The generator's modulus, 2^31 - 1. next() returns the new state divided by it.
constexpr double kM = 2147483647.0;

// The multiplier is 16807 and the default seed 7: 7 * 16807 = 117649, then 117649 * 16807 =
// 1977326743. Both are still below the modulus, so the third value is the first to exercise the
// reduction.
TEST(SplashRandom, ParkMillerGoldenValues) {
    SplashRandom random;
    EXPECT_DOUBLE_EQ(random.next(), 117649 / kM);
    EXPECT_DOUBLE_EQ(random.next(), 1977326743 / kM);
    EXPECT_DOUBLE_EQ(random.next(), 621132276 / kM);
    // Three draws are already done, so 9,997 more lead to the 10,000th state.
    for (int i = 3; i < 10000; ++i) random.next();
    EXPECT_EQ(random.state(), 862875514);
    // The minimal standard's published check: the 10,000th state from seed 1 is 1043618065.
    SplashRandom seedOne(1);
    for (int i = 0; i < 10000; ++i) seedOne.next();
    EXPECT_EQ(seedOne.state(), 1043618065);
    random.reset();
    EXPECT_DOUBLE_EQ(random.next(), 117649 / kM);
}

class SplashParameterLists : public ::testing::Test {
protected:
    // The generator and the lists outlive a test. Both ordering tests expect to start from the
    // first draw with no list built yet, so the reset has to cover the lists as well as the
    // generator.
    void SetUp() override { resetSplashRandom(); }
    void TearDown() override { resetSplashRandom(); }
};

TEST_F(SplashParameterLists, ListsTakeTheirDrawsInTheOrderOfFirstUse) {
    // A frame that is not reduced touches embers, then stars, then particles.
    const auto& embers = splashEmbers();
    const auto& stars = splashStars();
    const auto& particles = swanParticles();
    SplashRandom reference;
    auto draw = [&reference] { return reference.next(); };
    // Kept in a variable because the same draw is compared again at the end of the test.
    const double e0x = draw();
    EXPECT_DOUBLE_EQ(embers[0].x, e0x);
    EXPECT_DOUBLE_EQ(embers[0].y, draw());
    EXPECT_DOUBLE_EQ(embers[0].size, draw() * 2.2 + 0.8);
    EXPECT_DOUBLE_EQ(embers[0].rise, draw() * 0.06 + 0.03);
    EXPECT_DOUBLE_EQ(embers[0].phase, draw() * 6.283);
    EXPECT_DOUBLE_EQ(embers[0].drift, (draw() - 0.5) * 0.02);
    // An ember takes six draws, so 40 embers use 240. Six are spent above, and the rest are
    // skipped to reach the first star.
    for (int i = 6; i < 240; ++i) draw();
    EXPECT_DOUBLE_EQ(stars[0].x, draw());
    EXPECT_DOUBLE_EQ(stars[0].y, draw());
    EXPECT_DOUBLE_EQ(stars[0].size, draw() * 1.1 + 0.35);
    EXPECT_DOUBLE_EQ(stars[0].phase, draw() * 6.283);
    EXPECT_DOUBLE_EQ(stars[0].speed, draw() * 1.6 + 0.6);
    // A star takes five draws, so 120 stars use 600 before the first particle.
    for (int i = 5; i < 600; ++i) draw();
    for (int j = 0; j < 2; ++j) {
        const SwanParticle& p = particles[j];
        EXPECT_DOUBLE_EQ(p.along, draw()) << j;
        EXPECT_DOUBLE_EQ(p.across, draw()) << j;
        EXPECT_DOUBLE_EQ(p.role, draw()) << j;
        // The index is the position in the list and costs no draw. A particle takes eight draws in
        // all.
        EXPECT_EQ(p.index, j);
        EXPECT_DOUBLE_EQ(p.phase, draw() * 6.283) << j;
        EXPECT_DOUBLE_EQ(p.speed, draw() * 1.2 + 0.5) << j;
        // The sign is drawn in its own statement because C++ does not fix the order in which the
        // two factors of a product are evaluated.
        const double sign = draw() >= 0.5 ? 1 : -1;
        EXPECT_DOUBLE_EQ(p.swirl, sign * (draw() * 0.42 + 0.18)) << j;
        EXPECT_DOUBLE_EQ(p.weight, draw() * 0.9 + 0.35) << j;
    }
    // The lists are kept: touching them again draws nothing more.
    EXPECT_EQ(&swanParticles(), &particles);
    EXPECT_DOUBLE_EQ(splashEmbers()[0].x, e0x);
    EXPECT_EQ(particles[553].index, 553);
}

TEST_F(SplashParameterLists, AReducedFirstFrameLetsTheStarsDrawFirst) {
    EXPECT_DOUBLE_EQ(splashStars()[0].x, 117649 / kM);
    SplashRandom reference;
    // Without embers the particles start at draw 601 instead of 841, so their values differ
    // between a reduced and a full first frame.
    for (int i = 0; i < 600; ++i) reference.next();
    EXPECT_DOUBLE_EQ(swanParticles()[0].along, reference.next());
}

TEST_F(SplashParameterLists, ParameterRanges) {
    int positive = 0;
    for (const SwanParticle& p : swanParticles()) {
        for (double v : {p.along, p.across, p.role}) {
            // The bounds are strict because the states run from 1 to the modulus less 1, so a
            // quotient is neither 0 nor 1.
            EXPECT_GT(v, 0);
            EXPECT_LT(v, 1);
        }
        EXPECT_GE(std::abs(p.swirl), 0.18);
        EXPECT_LE(std::abs(p.swirl), 0.6);
        EXPECT_GE(p.weight, 0.35);
        EXPECT_LE(p.weight, 1.25);
        EXPECT_GE(p.speed, 0.5);
        EXPECT_LE(p.speed, 1.7);
        positive += p.swirl > 0;
    }
    // About half of the 554 particles, 277, should be positive. The bounds leave 77 on either
    // side, and the fixed seed makes the count repeatable.
    EXPECT_GT(positive, 200);  // both swing directions occur
    EXPECT_LT(positive, 354);
}

TEST(SwanParticleField, PointerPushesNearbyDotsAwayAndTheySpringBack) {
    // The push falls off linearly and passes zero at 118, but the cut-off lies a little further
    // out: at 118.3 the expected value is about -0.009, a faint pull, while at 120 it is exactly
    // zero.
    struct Case {
        double distance;
        double push;  // velocity added before damping
    } cases[] = {{50, (1 - 50.0 / 118) * 3.4},
                 {100, (1 - 100.0 / 118) * 3.4},
                 {118.3, (1 - 118.3 / 118) * 3.4},
                 {120, 0},
                 {400, 0}};
    for (const Case& c : cases) {
        // A new field starts at rest with no offset, so the spring adds nothing and the first
        // offset equals the damped velocity. At distance 50 that is 1.959 * 0.84 / sqrt(2), about
        // 1.164 on each axis.
        SwanParticleField field;
        // Pointer to the upper left of the dot, along the diagonal.
        const double d = c.distance / std::sqrt(2.0);
        field.setPointer({300 - d, 200 - d});
        const QPointF offset = field.step(7, 300, 200);
        const double expected = c.push * 0.84 / std::sqrt(2.0);
        EXPECT_NEAR(offset.x(), expected, 1e-9) << c.distance;
        EXPECT_NEAR(offset.y(), expected, 1e-9) << c.distance;
        EXPECT_EQ(field.offset(6), QPointF(0, 0)) << "other dots stay put";
    }
    EXPECT_NEAR((1 - 50.0 / 118) * 3.4, 1.96, 0.005);

    SwanParticleField field;
    field.setPointer({300, 250});
    // The pointer is 50 below the dot and y grows downwards, so the push builds up a negative y.
    for (int i = 0; i < 10; ++i) field.step(0, 300, 200);
    EXPECT_LT(field.offset(0).y(), -5) << "pushed upwards, away from the pointer below";
    field.clearPointer();
    EXPECT_FALSE(field.pointer());
    for (int i = 0; i < 200; ++i) field.step(0, 300, 200);
    EXPECT_NEAR(field.offset(0).x(), 0, 1e-3);
    EXPECT_NEAR(field.offset(0).y(), 0, 1e-3);
    // Velocity is checked along with the offset, to tell a dot at rest from one just swinging
    // through its home position.
    EXPECT_NEAR(field.velocity(0).y(), 0, 1e-3);
}

// At distance zero the direction from pointer to dot would be 0 / 0. A NaN stored in the offset
// would carry over into the later steps, so this case has to yield no push at all.
TEST(SwanParticleField, PointerExactlyOnADotDoesNotProduceNaN) {
    SwanParticleField field;
    field.setPointer({10, 10});
    const QPointF offset = field.step(0, 10, 10);
    EXPECT_FALSE(std::isnan(offset.x()));
    EXPECT_EQ(offset, QPointF(0, 0));
}

TEST(WordmarkDots, SpanTheWordmarkWidthOnAThinLine) {
    // The starting values lie outside the expected span of -0.5 to 0.5, so the first dots replace
    // them.
    double minX = 1, maxX = -1, minY = 1, maxY = -1;
    for (const WordmarkDot& d : wordmarkDots) {
        minX = std::min(minX, d.x);
        maxX = std::max(maxX, d.x);
        minY = std::min(minY, d.y);
        maxY = std::max(maxY, d.y);
    }
    EXPECT_DOUBLE_EQ(minX, -0.5);
    EXPECT_DOUBLE_EQ(maxX, 0.5);
    // Coordinates are in units of the wordmark's width, so the dots stand between 15 and 20
    // percent of that width high.
    EXPECT_GT(maxY - minY, 0.15);
    EXPECT_LT(maxY - minY, 0.2);
    EXPECT_LT(std::abs(maxY + minY), 0.01) << "centred on the line";
    // No two dots crowd one another where strokes meet: every one of the 554 shows.
    for (size_t i = 0; i < wordmarkDots.size(); ++i)
        for (size_t j = i + 1; j < wordmarkDots.size(); ++j)
            ASSERT_GT(std::hypot(wordmarkDots[i].x - wordmarkDots[j].x, wordmarkDots[i].y - wordmarkDots[j].y), 0.004)
                << i << " " << j;
}

}  // namespace
}  // namespace orvel::shell
