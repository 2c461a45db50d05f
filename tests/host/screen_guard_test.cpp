/*
 * Registers the screen guard plugin through its C entry point on the messenger's host side, then
 * calls it from the app side as the application would, checking the value or failure of the
 * replies.
 */
#include <QCoroTask>
#include <gtest/gtest.h>

#include "orvel/engine/BinaryMessenger.h"
#include "orvel/engine/MethodChannel.h"
#include "orvel/engine/Plugin.h"
#include "orvel_screen_guard_plugin/ScreenGuardPluginCApi.h"
#include "support/ChannelCall.h"

namespace {

using namespace orvel::engine;

using orvel::test::callChannel;
using orvel::test::ChannelReply;

TEST(ScreenGuardPlugin, RegistersThroughTheRegistrarAndAnswersTheChannel) {
    // Declared before the registrar and the channel, so it outlives both.
    EngineMessenger messenger;
    PluginRegistrar registrar(QStringLiteral("OrvelScreenGuardPluginCApi"), messenger.hostSide(), nullptr);
    OrvelScreenGuardPluginCApiRegisterWithRegistrar(registrar.handle());
    EXPECT_EQ(registrar.pluginCount(), 1u);

    MethodChannel app(messenger.appSide(), QStringLiteral("orvel/screen_guard"));
    // Nothing on this platform keeps a window out of captures.
    for (int i = 0; i < 2; ++i) {
        // The second pass shows that enabling again gives the same single answer.
        ChannelReply enable = callChannel(app, QStringLiteral("enable"));
        ASSERT_EQ(enable.answers, 1);
        EXPECT_EQ(enable.value, EncodableValue(false));
    }
    EXPECT_EQ(callChannel(app, QStringLiteral("isCaptured")).value, EncodableValue(false));
    ChannelReply disable = callChannel(app, QStringLiteral("disable"));
    EXPECT_TRUE(disable.failure.isEmpty());
    // Only the type is fixed here; either value passes.
    EXPECT_TRUE(disable.value.is<bool>());
    // An unknown method must be answered with a failure, not left without a reply.
    EXPECT_EQ(callChannel(app, QStringLiteral("wipe")).failure, QStringLiteral("not implemented"));
}

}  // namespace
