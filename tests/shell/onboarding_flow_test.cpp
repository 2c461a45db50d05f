/*
 * Checks onboarding in two layers: the step counter alone, driven by strings of actions, then the
 * screen model over fake settings and a fake push service. The fixture shares ownership of the
 * fakes, so they can still be inspected after a model is destroyed. A closed gate on a fake holds
 * its asynchronous work back until release(), which lets a test look at the state halfway through
 * a write or a request. Navigation is recorded in a list, so an empty list means the screen went
 * nowhere.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "OnboardingTestSupport.h"
#include "SplashTestSupport.h"
#include "shell/onboarding/HelloScreenModel.h"
#include "shell/onboarding/HelloSteps.h"
#include "support/FakeTime.h"

namespace orvel::shell {
namespace {

using test::FakeOnboardingSettings;
using test::FakePushAccess;
using test::spinUntil;

TEST(HelloSteps, NextBackAndSkipStayWithinTheThreeSteps) {
    struct Case {
        const char* actions;  // n = next, b = back, s = skip
        int step;
        bool back;
        bool skip;
        const char* ru;
        const char* en;
    } cases[] = {
        {"", 0, false, true, "1 из 3", "1 of 3"},   {"n", 1, true, true, "2 из 3", "2 of 3"},
        {"nn", 2, true, false, "3 из 3", "3 of 3"}, {"nnn", 2, true, false, "3 из 3", "3 of 3"},
        {"s", 2, true, false, "3 из 3", "3 of 3"},  {"sb", 1, true, true, "2 из 3", "2 of 3"},
        {"b", 0, false, true, "1 из 3", "1 of 3"},  {"nsbb", 0, false, true, "1 из 3", "1 of 3"},
    };
    // A fresh counter is used per case, so a row describes the whole path from step 0. For "nsbb":
    // next gives 1, skip jumps to 2, and two backs lead through 1 to 0.
    for (const Case& c : cases) {
        HelloSteps steps;
        for (const char* a = c.actions; *a; ++a) {
            if (*a == 'n') steps.next();
            if (*a == 'b') steps.back();
            if (*a == 's') steps.skip();
        }
        EXPECT_EQ(steps.step(), c.step) << c.actions;
        EXPECT_EQ(steps.showsBack(), c.back) << c.actions;
        EXPECT_EQ(steps.showsSkip(), c.skip) << c.actions;
        EXPECT_EQ(steps.counterText(AppStrings::russian()), QString::fromUtf8(c.ru)) << c.actions;
        EXPECT_EQ(steps.counterText(AppStrings::english()), QString::fromUtf8(c.en)) << c.actions;
    }
    // Steps count from 0 while the texts count from 1, so one next() reads as step 2 of 3.
    HelloSteps steps;
    steps.next();
    EXPECT_EQ(steps.counterLabel(AppStrings::russian()), QString::fromUtf8("Шаг 2 из 3"));
    EXPECT_EQ(steps.counterLabel(AppStrings::english()), "Step 2 of 3");
    EXPECT_FALSE(HelloSteps().back()) << "nothing changes on the first step";
}

class HelloFlow : public ::testing::Test {
protected:
    std::shared_ptr<FakeOnboardingSettings> settings = std::make_shared<FakeOnboardingSettings>();
    std::shared_ptr<FakePushAccess> push = std::make_shared<FakePushAccess>();
    QStringList visited;

    // The model gets the fakes the fixture holds at this moment, so a test that replaces settings
    // or closes a gate does it before this call. The callback captures the fixture, which outlives
    // the models its tests create.
    std::unique_ptr<HelloScreenModel> make() {
        return std::make_unique<HelloScreenModel>(
            HelloScreenModel::Services{settings, push, [this](const QString& location) { visited << location; }});
    }
};

TEST_F(HelloFlow, FinishStoresConsentThenOnboardedThenGoesToLogin) {
    auto model = make();
    EXPECT_FALSE(model->crashReports()) << "crash_reports unset reads as off";
    model->skip();
    model->toggleCrashReports();
    EXPECT_TRUE(model->crashReports());
    EXPECT_FALSE(settings->crash.has_value()) << "a toggle is kept in memory only";

    // The gate has to be shut before finishHello(), otherwise the first write could complete
    // before the busy state is checked.
    settings->gate.open = false;
    model->finishHello();
    EXPECT_TRUE(model->finishing());
    // The first write has started; nothing else until it completes.
    EXPECT_EQ(settings->log, QStringList({"crash_reports=1 begins"}));
    model->finishHello();  // a second tap while busy does nothing
    settings->gate.release();
    ASSERT_TRUE(spinUntil([&] { return !visited.isEmpty(); }));
    // The log proves the order: onboarded begins only after crash_reports is done, and the ignored
    // second tap adds no entries of its own.
    EXPECT_EQ(settings->log,
              QStringList({"crash_reports=1 begins", "crash_reports done", "onboarded begins", "onboarded done"}));
    EXPECT_EQ(visited, QStringList({"/login"}));
    EXPECT_TRUE(*settings->crash);
    EXPECT_TRUE(settings->onboarded);
    EXPECT_FALSE(model->finishing());
}

TEST_F(HelloFlow, FinishingWithoutTogglingStoresTheInitialConsent) {
    for (bool initial : {false, true}) {
        // New settings and a cleared list for the second pass; with leftovers from the first, the
        // wait below would succeed at once and onboarded would already be true.
        settings = std::make_shared<FakeOnboardingSettings>();
        settings->crash = initial;
        visited.clear();
        auto model = make();
        EXPECT_EQ(model->crashReports(), initial);
        model->finishHello();
        ASSERT_TRUE(spinUntil([&] { return !visited.isEmpty(); }));
        EXPECT_EQ(*settings->crash, initial);
        EXPECT_TRUE(settings->onboarded);
    }
}

TEST_F(HelloFlow, LeavingBeforeFinishingSavesNothing) {
    {
        auto model = make();
        model->toggleCrashReports();
        model->next();
    }
    EXPECT_TRUE(settings->log.isEmpty());
    EXPECT_FALSE(settings->crash.has_value());
    EXPECT_FALSE(settings->onboarded);
}

TEST_F(HelloFlow, LeavingDuringTheWritesStoresBothButNavigatesNowhere) {
    settings->gate.open = false;
    auto model = make();
    model->finishHello();
    // The model is destroyed while its first write is still held at the gate.
    model.reset();
    settings->gate.release();
    // Four entries are the begin and done lines of both writes, so the sequence runs on without
    // the model.
    ASSERT_TRUE(spinUntil([&] { return settings->log.size() == 4; }));
    EXPECT_TRUE(settings->onboarded);
    // Gives a late navigation the chance to arrive before the list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(visited.isEmpty());
}

TEST_F(HelloFlow, AFailedWriteKeepsTheScreenAndCanBeRetried) {
    settings->failCrashWrite = true;
    auto model = make();
    model->finishHello();
    // A failed write does not navigate, so the end of the busy state is what shows that the
    // attempt is over.
    ASSERT_TRUE(spinUntil([&] { return !model->finishing(); }));
    EXPECT_FALSE(settings->onboarded) << "onboarded is not stored after a failed consent write";
    EXPECT_TRUE(visited.isEmpty());
    settings->failCrashWrite = false;
    model->finishHello();
    ASSERT_TRUE(spinUntil([&] { return !visited.isEmpty(); }));
    EXPECT_TRUE(settings->onboarded);
}

TEST_F(HelloFlow, NotificationRowFollowsThePushServiceAnswer) {
    // Building the model already asks for the status, so the gate must be closed first to see the
    // row before the answer.
    push->gate.open = false;
    auto model = make();
    EXPECT_EQ(model->pushRow(), PushRowState::Allow) << "until the status arrives";
    push->gate.release();
    ASSERT_TRUE(spinUntil([&] { return model->pushRow() == PushRowState::NotNeeded; }));

    push->current = PushRowState::Allow;
    auto other = make();
    QCoreApplication::processEvents();
    EXPECT_EQ(other->pushRow(), PushRowState::Allow);
    other->requestPushPermission();
    ASSERT_TRUE(spinUntil([&] { return other->pushRow() == PushRowState::On; }));
    EXPECT_EQ(push->requests, 1);
}

TEST_F(HelloFlow, AnAnswerAfterTheScreenIsGoneIsDropped) {
    push->gate.open = false;
    auto model = make();
    ASSERT_EQ(push->gate.waiting(), 1) << "the status is asked for";
    model.reset();
    push->gate.release();  // must not touch the destroyed model
    QCoreApplication::processEvents();
    EXPECT_EQ(push->answers, 1) << "the answer came after the screen";
    EXPECT_TRUE(visited.isEmpty());
    EXPECT_TRUE(settings->log.isEmpty());
}

// Traced from step 0: back changes nothing, skip goes to 2 and signals, the second skip and next
// stay at 2, back goes to 1 and signals. That makes two signals and step 1.
TEST_F(HelloFlow, StepSignalsFireOnlyOnChange) {
    auto model = make();
    QSignalSpy steps(model.get(), &HelloScreenModel::stepChanged);
    model->back();
    model->skip();
    model->skip();
    model->next();
    model->back();
    EXPECT_EQ(steps.count(), 2);
    EXPECT_EQ(model->step(), 1);
    EXPECT_EQ(model->text("hello.skip"), AppStrings::current().pick({u"Пропустить", u"Skip"}));
}

}  // namespace
}  // namespace orvel::shell
