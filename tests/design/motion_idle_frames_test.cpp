#include <QQuickWindow>
#include <cstdlib>

#include "QmlTestSupport.h"
#include "design/motion/IdleMotion.h"
#include "design/motion/MotionPolicy.h"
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
