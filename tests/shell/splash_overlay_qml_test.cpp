/*
 * Runs the splash overlay as real QML over a red page and checks when it covers that page, when it
 * goes and what it leaves behind. load() puts the store, the recording dance and the fake tickers
 * into a provider scope and attaches it to the root context before the scene is created. After
 * that, scene time moves only when a test delivers a microsecond timestamp to the last ticker.
 * Results are read from the root's properties, the stored seen flag and the recorded dance calls.
 */
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQuickItem>

#include "SplashTestSupport.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "core/settings/SettingsStore.h"
#include "core/storage/PreferencesStore.h"
#include "design/DesignQmlTypes.h"
#include "shell/splash/SplashServices.h"
#include "support/AwaitTask.h"
#include "support/QmlHarness.h"
#include "support/SettingsKit.h"

void qml_register_types_Orvel_Shell();

namespace orvel::shell {
namespace {

// The splash overlay as the root app places it: real QML, the real settings store, a hand-driven
// frame ticker.
class SplashOverlayQml : public ::testing::Test, protected test::QmlHarness {
protected:
    // The static flag outlives one set-up, so repeating the suite in the same process does not
    // register the types twice.
    static void SetUpTestSuite() {
        static bool registered = false;
        if (!registered) {
            qml_register_types_Orvel_Design();
            qml_register_types_Orvel_Shell();
        }
        registered = true;
    }
    // Undoes load() in reverse order: the harness closes while the scope still exists.
    void TearDown() override {
        close();
        scope_.reset();
    }

    // Builds the overlay as the scene's root, without a window.
    QQuickItem* load(bool ready) {
        scope_ = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            settingsStoreProvider.overrideWithValue(store_),
            splashDanceProvider.overrideWithValue(std::static_pointer_cast<SplashDance>(dance_)),
            splashTickersProvider.overrideWithValue(tickers_.factory())});
        scope_->attachTo(qml().rootContext());
        return create(QByteArray("import QtQuick\nimport Orvel.Shell\n"
                                 "SplashOverlay { width: 400; height: 300; ready: ") +
                      (ready ? "true" : "false") +
                      "\n  Rectangle { objectName: \"page\"; anchors.fill: parent; color: \"red\" } }");
    }

    QQuickItem* scene() const { return root->findChild<QQuickItem*>(QStringLiteral("orvel-splash")); }

    test::SettingsKit settings_;
    // Initialised from settings_, so it must stay declared after it.
    std::shared_ptr<SettingsStore> store_ = settings_.store;
    std::shared_ptr<test::RecordingDance> dance_ = std::make_shared<test::RecordingDance>();
    test::FakeTickers tickers_;
    // Declared last, so it is destroyed before the store, dance and tickers handed to it.
    std::unique_ptr<ProviderScope> scope_;
};

TEST_F(SplashOverlayQml, CoversThePageUntilItHasRunThenLeavesThePageAlone) {
    load(true);
    ASSERT_TRUE(root);
    QQuickItem* page = root->findChild<QQuickItem*>(QStringLiteral("page"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width(), 400) << "the page is built and laid out under the splash";
    ASSERT_TRUE(scene());
    EXPECT_EQ(scene()->property("animation").value<QObject*>() != nullptr, true);
    EXPECT_TRUE(root->property("showing").toBool());
    EXPECT_EQ(dance_->calls.value(0), "OrvelDance.start first");

    // Starts at 1, outside the accepted range, so the test also fails if the 7.8 s frame is never
    // sampled.
    double fadeOpacity = 1;
    for (int n = 0; n <= 60 * 9 && root->property("showing").toBool(); ++n) {
        tickers_.last()->deliver(qint64(n) * 1'000'000 / 60);
        if (n == 60 * 7 + 48 && scene()) fadeOpacity = scene()->opacity();  // 7.8 s
    }
    EXPECT_FALSE(root->property("showing").toBool());
    EXPECT_GT(fadeOpacity, 0.2);
    EXPECT_LT(fadeOpacity, 0.8);
    // Deferred deletions wait for an event loop, and none runs here, so they are delivered by hand
    // before the scene is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(scene()) << "the scene is gone";
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(store_->splashSeen());
    EXPECT_EQ(dance_->calls.last(), "stop");
}

TEST_F(SplashOverlayQml, WaitsForReadyAndCanBeTornDownEarly) {
    load(false);
    ASSERT_TRUE(root);
    for (int n = 0; n <= 60 * 20; ++n) tickers_.last()->deliver(qint64(n) * 1'000'000 / 60);
    EXPECT_TRUE(root->property("showing").toBool()) << "20 s without ready: still showing";
    EXPECT_GE(dance_->count("cue"), 10) << "the figures keep cycling";
    // Closing early stops the dance but must leave the seen flag unset.
    closeScene();
    EXPECT_FALSE(store_->splashSeen());
    EXPECT_EQ(dance_->calls.last(), "stop");
}

}  // namespace
}  // namespace orvel::shell
