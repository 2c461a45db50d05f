#include <QQuickWindow>
#include <cstdlib>

#include "QmlTestSupport.h"
#include "design/backdrop/SceneBackdrop.h"
#include "design/motion/IdleMotion.h"
#include "design/motion/MotionPolicy.h"
#include "design/swan/SwanMascotItem.h"
#include "support/AnimationTime.h"

using namespace orvel::design::test;

namespace {

// Update requests are served on the next pass of the event loop, so a frame that is due is drawn
// while the test drains the loop and a frame that is not never comes.
[[maybe_unused]] const bool immediateUpdates = qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");

// The backdrop with every idle motion of the kit on it: a splash-mode mascot and an idle motion.
constexpr const char* kIdleScene = R"(
SceneBackdrop {
    live: false
    SwanMascot { objectName: "mascot"; size: 132; mode: SwanMode.Splash; label: "Orvel" }
    IdleMotion { objectName: "idle" }
    Text { y: 200; text: "Добро пожаловать" }
}
)";

class IdleFrames : public QmlScene {
protected:
    void SetUp() override {
        QmlScene::SetUp();
        ASSERT_TRUE(load(kIdleScene, {640, 400}));
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, [this] { ++frames; });
        // The first picture, then quiet.
        idle(200);
        frames = 0;
    }
    void TearDown() override {
        orvel::design::MotionPolicy::instance().setReduced(false);
        QmlScene::TearDown();
    }
    void setLive(bool live) {
        root->setProperty("live", live);
        orvel::test::drainEvents();
    }
    // Fake time in 10 ms steps, the event loop drained after each: Qt Quick's animations and the
    // kit's timers move together.
    void idle(qint64 ms) {
        for (qint64 done = 0; done < ms; done += 10) {
            animations.run(10);
            motion.run(10);
            orvel::test::drainEvents();
        }
    }

    orvel::test::AnimationTime animations;
    int frames = 0;
};

}  // namespace

TEST_F(IdleFrames, NoFrameWithoutALiveBackground) {
    idle(2000);
    EXPECT_EQ(frames, 0);
    EXPECT_FALSE(find<QQuickItem>("idle")->property("moving").toBool());
}

TEST_F(IdleFrames, LiveBackgroundDrawsAtMostTwentyFramesASecond) {
    setLive(true);
    frames = 0;
    idle(2000);
    EXPECT_GE(frames, 30) << "the scene and the swan move";
    EXPECT_LE(frames, 41);
    EXPECT_TRUE(find<QQuickItem>("idle")->property("moving").toBool());
}

TEST_F(IdleFrames, NothingDrawsWhileHiddenOrUnderReducedMotion) {
    setLive(true);
    window->hide();
    orvel::test::drainEvents();
    frames = 0;
    idle(2000);
    EXPECT_EQ(frames, 0) << "hidden";
    EXPECT_FALSE(find<QQuickItem>("idle")->property("moving").toBool());

    window->show();
    orvel::design::MotionPolicy::instance().setReduced(true);
    idle(200);
    frames = 0;
    idle(2000);
    EXPECT_EQ(frames, 0) << "reduced motion";
    EXPECT_FALSE(find<QQuickItem>("mascot")->property("moving").toBool());
}

TEST_F(IdleFrames, BetweenTheirChangesTheFiguresRestAndKeepTheirTime) {
    auto* backdrop = qobject_cast<orvel::design::SceneBackdrop*>(root);
    auto* mascot = find<orvel::design::SwanMascotItem>("mascot");
    ASSERT_TRUE(backdrop && mascot);
    int sceneSteps = 0, swanSteps = 0;
    QObject counting;  // ends the counts with the test's body, before the scene's teardown
    QObject::connect(backdrop, &orvel::design::SceneBackdrop::timeChanged, &counting, [&] { ++sceneSteps; });
    QObject::connect(mascot, &orvel::design::SwanMascotItem::timeChanged, &counting, [&] { ++swanSteps; });
    setLive(true);
    idle(2500);  // the swan has assembled and flapped
    frames = sceneSteps = swanSteps = 0;
    idle(4400);  // to 6.9 s: the swan stands complete
    EXPECT_LE(swanSteps, 2) << "the resting swan sleeps to the end of its cycle";
    EXPECT_LE(sceneSteps, 88 / 2) << "the scene steps less than half as often as 20 a second between drawings";
    EXPECT_GE(frames, 2) << "and still draws its drift";
    EXPECT_TRUE(mascot->moving());
    // The time shown is that of the last step: at most one rest behind, never the rests' sum.
    EXPECT_LE(backdrop->time(), 6.9 + 1e-9);
    EXPECT_GE(backdrop->time(), 6.9 - orvel::design::SceneBackdrop::kMaxRestSeconds - 0.06)
        << "the rests keep the scene's time";
    frames = swanSteps = 0;
    idle(600);  // the next cycle assembles again on time
    EXPECT_NEAR(mascot->time(), 7.5, 0.06);
    EXPECT_GE(swanSteps, 10);
    EXPECT_GE(frames, 10);
}
