// The AI mode: where the model runs, read from and written to its two settings.

#include <gtest/gtest.h>

#include "ondevice/mode/AiModeController.h"
#include "support/AwaitTask.h"
#include "support/SettingsKit.h"

namespace orvel::ondevice {
namespace {

using test::awaitTask;

// Runs the provider over stored settings, with the model switch replaced by a recorder. The member
// order matters: the container is built from settings.override(), and its switch handler writes to
// modelSwitches, so both must exist before the container and outlive it.
struct AiModeRig {
    explicit AiModeRig(const QJsonObject& stored = {})
        : settings(stored),
          container(
              {settings.override(), onDeviceModelSwitchProvider.overrideWithValue([this](bool on) -> QCoro::Task<> {
                   modelSwitches.push_back(on);
                   co_return;
               })}) {}
    // Reads the provider again on each call, so a check after a setter sees the new state.
    AiModeState state() { return container.read(aiModeProvider); }

    test::SettingsKit settings;
    std::vector<bool> modelSwitches;
    ProviderContainer container;
};

TEST(AiMode, StartsFromTheSettingsWithBothOnWhileUnset) {
    const struct {
        QJsonObject stored;
        AiModeState state;
    } cases[] = {
        {{}, {true, true}},
        {{{"ondevice_ai", false}}, {false, true}},
        {{{"cloud_fallback", false}}, {true, false}},
    };
    for (const auto& c : cases) {
        AiModeRig rig(c.stored);
        EXPECT_EQ(rig.state(), c.state);
    }
}

TEST(AiMode, SettersShowAtOnceWriteTheirKeyAndOnlyTheOnDeviceOneMovesTheModel) {
    AiModeRig rig;
    awaitTask(rig.container.notifier(aiModeProvider).setCloudFallback(false));
    EXPECT_EQ(rig.state(), (AiModeState{true, false}));
    // The cloud setter must not reach the model switch, so the recorder is still empty here.
    EXPECT_TRUE(rig.modelSwitches.empty());

    awaitTask(rig.container.notifier(aiModeProvider).setOnDevice(false));
    // The second setter keeps what the first one changed: {true, false} becomes {false, false},
    // not {false, true}.
    EXPECT_EQ(rig.state(), (AiModeState{false, false}));
    EXPECT_EQ(rig.modelSwitches, std::vector<bool>{false});

    // The next start reads what was written.
    rig.settings.restart();
    EXPECT_EQ(rig.settings.store->getBool(QStringLiteral("ondevice_ai")), false);
    EXPECT_EQ(rig.settings.store->getBool(QStringLiteral("cloud_fallback")), false);
}

}  // namespace
}  // namespace orvel::ondevice
