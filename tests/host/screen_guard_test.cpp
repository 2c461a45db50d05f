#include <QCoroTask>
#include <gtest/gtest.h>

#include "orvel/engine/BinaryMessenger.h"
#include "orvel/engine/MethodChannel.h"
#include "orvel/engine/Plugin.h"
#include "orvel_screen_guard_plugin/ScreenGuardPluginCApi.h"
#include "support/FakeTime.h"

namespace {

using namespace orvel::engine;

struct Outcome {
    bool done = false;
    EncodableValue value;
    QString failure;
};

Outcome call(MethodChannel& channel, const QString& method) {
    Outcome out;
    channel.invokeMethod(
        method, {}, [&](const EncodableValue& v) { out.value = v; out.done = true; },
        [&](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const MissingPluginException&) {
                out.failure = QStringLiteral("not implemented");
            } catch (const std::exception& ex) {
                out.failure = QString::fromUtf8(ex.what());
            }
            out.done = true;
        });
    orvel::test::spinUntil([&] { return out.done; });
    return out;
}

TEST(ScreenGuardPlugin, RegistersThroughTheRegistrarAndAnswersTheChannel) {
    EngineMessenger messenger;
    PluginRegistrar registrar(QStringLiteral("OrvelScreenGuardPluginCApi"), messenger.hostSide(), nullptr);
    OrvelScreenGuardPluginCApiRegisterWithRegistrar(registrar.handle());
    EXPECT_EQ(registrar.pluginCount(), 1u);

    MethodChannel app(messenger.appSide(), QStringLiteral("orvel/screen_guard"));
    // Nothing on this platform keeps a window out of captures.
    for (int i = 0; i < 2; ++i) {
        Outcome enable = call(app, QStringLiteral("enable"));
        ASSERT_TRUE(enable.done);
        EXPECT_EQ(enable.value, EncodableValue(false));
    }
    EXPECT_EQ(call(app, QStringLiteral("isCaptured")).value, EncodableValue(false));
    Outcome disable = call(app, QStringLiteral("disable"));
    EXPECT_TRUE(disable.failure.isEmpty());
    EXPECT_TRUE(disable.value.is<bool>());
    EXPECT_EQ(call(app, QStringLiteral("wipe")).failure, QStringLiteral("not implemented"));
}

}  // namespace
