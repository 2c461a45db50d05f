/*
 * Drives the overlay model frame by frame with fake settings, dance and tickers, and checks the
 * times of its stages and the calls it makes. A test adjusts the fixture's settings or
 * cancelReadiness first, then calls create(), which builds the model and begins it. play() then
 * delivers 60 Hz timestamps, marks the model ready at a chosen time and notes when each stage is
 * reached. The recorded dance calls and the count of seen writes show which path the run took and
 * whether it ended once.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>
#include <optional>

#include "SplashTestSupport.h"
#include "shell/splash/SplashOverlayModel.h"
#include "support/FakeTime.h"

namespace orvel::shell {
namespace {

using test::FakeSplashSettings;
using test::FakeTickers;
using test::RecordingDance;

constexpr double kFrame = 1.0 / 60;

// Each timestamp is rounded from n itself, so rounding errors do not add up: frame 1 is 16667 µs
// and frame 60 is exactly 1000000 µs.
qint64 frameMicros(int n) { return static_cast<qint64>(std::llround(n * 1'000'000.0 / 60)); }

// Moments of one splash run, in seconds of scene time (the first frame at which each held).
struct SplashMoments {
    // Unlike the other three, this is the end time the timeline has scheduled, not the frame on
    // which it was set.
    std::optional<double> end;
    std::optional<double> formed;
    std::optional<double> fade;
    std::optional<double> gone;
};

class SplashOverlayRun : public ::testing::Test {
protected:
    std::shared_ptr<FakeSplashSettings> settings = std::make_shared<FakeSplashSettings>();
    std::shared_ptr<RecordingDance> dance = std::make_shared<RecordingDance>();
    FakeTickers tickers;
    std::function<void()> cancelReadiness;
    std::unique_ptr<SplashOverlayModel> overlay;

    // Passes on the fixture's members as they are now, so tests fill in settings and
    // cancelReadiness before calling this.
    void create(bool platformReducesMotion = false) {
        overlay = std::make_unique<SplashOverlayModel>(
            SplashOverlayModel::Services{settings, dance, tickers.factory(), platformReducesMotion, cancelReadiness});
        overlay->begin();
    }

    // Plays frames at 60 Hz; `ready` turns true at the first frame at or after readyAt.
    SplashMoments play(double readyAt, double limit = 30) {
        SplashMoments run;
        for (int n = 0; n <= limit * 60 && overlay->showing(); ++n) {
            const double t = n * kFrame;
            // The small margin keeps a rounding error in n * kFrame from delaying readiness by a
            // frame. From here on markReady() is called on every frame, so it has to tolerate
            // repeats.
            if (t >= readyAt - 1e-9) overlay->markReady();
            SplashAnimation* a = overlay->animation();
            tickers.last()->deliver(frameMicros(n));
            // Checked before a is used again: once the overlay has finished, animation() is null
            // and the pointer taken before the tick must not be followed.
            if (!overlay->showing()) {
                run.gone = t;
                break;
            }
            if (!run.end && a->timeline().end()) run.end = *a->timeline().end();
            if (!run.formed && a->formedReached()) run.formed = t;
            if (!run.fade && a->fading()) run.fade = t;
        }
        return run;
    }
};

// One frame of tolerance, since stages are noticed only on a tick. The ASSERT leaves just this
// helper when the value is missing, which avoids reading an empty optional while the caller
// carries on.
void expectAbout(const std::optional<double>& value, double expected, const char* what) {
    ASSERT_TRUE(value.has_value()) << what;
    EXPECT_NEAR(*value, expected, kFrame + 1e-9) << what;
}

TEST_F(SplashOverlayRun, FirstLaunchReadyAtOncePlaysTheFullScript) {
    create();
    EXPECT_FALSE(overlay->splashSeenAtStart());
    EXPECT_EQ(dance->calls, QStringList({"OrvelDance.start first"}));
    const SplashMoments run = play(0);
    // The stages hang on the end time: formed 2.7 s after it, the fade 6 s after it, and gone 0.3
    // s later.
    expectAbout(run.end, 1.65, "end");
    expectAbout(run.formed, 4.35, "formed");
    expectAbout(run.fade, 7.65, "fade");
    expectAbout(run.gone, 7.95, "gone");
    EXPECT_TRUE(settings->seen);
    EXPECT_EQ(settings->seenWrites, 1);
    // The robot completes (cue 0), the finale follows on the tick the end is set, then stop.
    EXPECT_EQ(dance->calls, QStringList({"OrvelDance.start first", "cue 0", "OrvelDance.finale first", "stop"}));
    EXPECT_EQ(overlay->animation(), nullptr);
}

TEST_F(SplashOverlayRun, SecondLaunchPlaysOnlyTheVortex) {
    settings->seen = true;
    create();
    EXPECT_TRUE(overlay->splashSeenAtStart());
    const SplashMoments run = play(0);
    // The seen script is shorter: formed 1.35 s after the end, the fade 3 s after it, with the
    // same 0.3 s fade.
    expectAbout(run.end, 0.85, "end");
    expectAbout(run.formed, 2.2, "formed");
    expectAbout(run.fade, 3.85, "fade");
    expectAbout(run.gone, 4.15, "gone");
    // The vortex forms at 0.85 s, on the tick that also schedules the end.
    EXPECT_EQ(dance->calls, QStringList({"OrvelDance.start seen", "cue 0", "OrvelDance.finale seen", "stop"}));
}

TEST_F(SplashOverlayRun, ReadyLateKeepsTheFiguresCyclingThenClosesWithAVortex) {
    create();
    const SplashMoments run = play(6.0);
    // Ready at 6.0 s puts the end 0.75 s later. The fade again follows 6 s after the end, as on a
    // first launch that is ready at once.
    expectAbout(run.end, 6.75, "end");
    expectAbout(run.fade, 12.75, "fade");
    expectAbout(run.gone, 13.05, "gone");
    // Robot, bubble, call and lock formed; the lock's vortex was never reached.
    EXPECT_EQ(dance->count("cue"), 4);
    EXPECT_EQ(dance->calls.mid(1, 4), QStringList({"cue 0", "cue 1", "cue 2", "cue 3"}));
}

TEST_F(SplashOverlayRun, ReadyBeforeTheFirstFigureHasFormedWaitsForIt) {
    create();
    overlay->markReady();
    SplashMoments run;
    // Sixty frames reach 0.983 s, enough to include frame 54 at 0.9 s. Here run.end holds the
    // frame on which the end was set, while the timeline's own end lies 0.75 s further on, at 1.65
    // s.
    for (int n = 0; n < 60; ++n) {
        tickers.last()->deliver(frameMicros(n));
        if (overlay->animation()->timeline().end()) {
            run.end = n * kFrame;
            break;
        }
    }
    // Not before 0.15 s + 0.75 s.
    ASSERT_TRUE(run.end);
    EXPECT_GE(*run.end, 0.9 - 1e-9);
    EXPECT_NEAR(*overlay->animation()->timeline().end(), 1.65, 1e-9);
}

// Two separate switches lead to reduced motion; each case turns on just one of them, so both are
// proved to be enough alone.
struct ReducedCase {
    const char* name;
    bool liveBackground;
    bool platformReduces;
};

class SplashOverlayReduced : public SplashOverlayRun, public ::testing::WithParamInterface<ReducedCase> {};

TEST_P(SplashOverlayReduced, FadesThreeTenthsAfterReadyWithoutDancing) {
    settings->live = GetParam().liveBackground;
    create(GetParam().platformReduces);
    ASSERT_TRUE(overlay->animation()->reduced());
    const SplashMoments run = play(2.0);
    // A reduced run never schedules an end: it fades as soon as it is ready, and the dance gets no
    // start, cue or finale. It still counts as seen.
    EXPECT_FALSE(run.end);
    expectAbout(run.fade, 2.0, "fade");
    expectAbout(run.gone, 2.3, "gone");
    EXPECT_EQ(dance->calls, QStringList({"stop"}));
    EXPECT_TRUE(settings->seen);
}

// The generator turns name into the test's suffix, so a name must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Paths, SplashOverlayReduced,
                         ::testing::Values(ReducedCase{"liveBackgroundOff", false, false},
                                           ReducedCase{"platformDisablesAnimations", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplashOverlayRun, OpacityFallsLinearlyOverTheFade) {
    settings->live = false;
    create();
    overlay->markReady();
    QSignalSpy opacity(overlay->animation(), &SplashAnimation::opacityChanged);
    SplashAnimation* a = overlay->animation();
    tickers.last()->deliver(1'000'000);  // fading starts here
    EXPECT_DOUBLE_EQ(a->opacity(), 1.0);
    // 0.15 s into a 0.3 s fade gives 1 − 0.15 / 0.3 = 0.5.
    tickers.last()->deliver(1'150'000);
    EXPECT_NEAR(a->opacity(), 0.5, 1e-9);
    EXPECT_TRUE(overlay->showing());
    tickers.last()->deliver(1'300'000);
    EXPECT_FALSE(overlay->showing());
    // The first tick leaves the opacity at 1 and emits nothing; only the two later ticks change
    // it.
    EXPECT_EQ(opacity.count(), 2);
}

TEST_F(SplashOverlayRun, DisposedDuringTheSplashStopsWithoutMarkingSeen) {
    create();
    // Stops at 1.98 s without ever marking the model ready, so the splash is still running when it
    // is destroyed.
    for (int n = 0; n < 120; ++n) tickers.last()->deliver(frameMicros(n));
    test::FakeTickers::Handle* ticker = tickers.last();
    ASSERT_TRUE(ticker->isActive());
    overlay.reset();
    EXPECT_FALSE(settings->seen);
    EXPECT_EQ(settings->seenWrites, 0);
    EXPECT_EQ(dance->calls.last(), "stop");
    EXPECT_EQ(dance->count("stop"), 1);
}

TEST_F(SplashOverlayRun, FinishCancelsTheReadinessTimerAndDisposeAfterFinishDoesNotStopAgain) {
    test::FakeTime time;
    bool fired = false;
    auto timer = time.singleShot(6000, [&] { fired = true; });
    cancelReadiness = [&] { timer->cancel(); };
    create();
    QSignalSpy finished(overlay.get(), &SplashOverlayModel::finished);
    overlay->markReady();
    play(0);
    EXPECT_FALSE(overlay->showing());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(timer->isActive());
    // Moves past the 6000 ms due time, so a timer that had not been cancelled would have fired.
    time.advance(7000);
    EXPECT_FALSE(fired);
    overlay.reset();
    EXPECT_EQ(dance->count("stop"), 1);
}

TEST_F(SplashOverlayRun, DisposeCancelsTheReadinessTimer) {
    test::FakeTime time;
    bool fired = false;
    auto timer = time.singleShot(6000, [&] { fired = true; });
    cancelReadiness = [&] { timer->cancel(); };
    create();
    overlay->dispose();
    time.advance(7000);
    EXPECT_FALSE(fired);
}

TEST_F(SplashOverlayRun, ReadyIsSetOnceAndPointerStateNeverEndsTheSplash) {
    create();
    QSignalSpy readySpy(overlay.get(), &SplashOverlayModel::readyChanged);
    overlay->markReady();
    overlay->markReady();
    EXPECT_EQ(readySpy.count(), 1);
    // Pressing and hovering only disturb the particles.
    overlay->animation()->particles().setPointer({400, 300});
    // The last frame is at 1.65 s, long before a regular fade at about 7.65 s, so fading here
    // could only come from the pointer.
    for (int n = 0; n < 100; ++n) tickers.last()->deliver(frameMicros(n));
    EXPECT_TRUE(overlay->showing());
    EXPECT_FALSE(overlay->animation()->fading());
}

TEST_F(SplashOverlayRun, BeginRunsOnceAndCarriesTheSettings) {
    settings->haptics = false;
    create();
    SplashAnimation* first = overlay->animation();
    overlay->begin();
    EXPECT_EQ(overlay->animation(), first);
    // create() has already begun the model, so a second begin() must neither replace the animation
    // nor start the ticker again.
    EXPECT_EQ(tickers.last()->starts(), 1);
    EXPECT_FALSE(first->config().haptics);
    EXPECT_FALSE(first->config().reduceMotion);
    EXPECT_DOUBLE_EQ(first->config().swanSize, 176.0);
    EXPECT_EQ(danceText(OrvelDance::finale), "OrvelDance.finale");
}

}  // namespace
}  // namespace orvel::shell
