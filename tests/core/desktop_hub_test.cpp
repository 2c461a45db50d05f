/*
 * Connects a desktop event hub to a scripted host through an in-process messenger and checks both
 * directions of traffic. Calls made on the hub reach the host, whose scripted answers come back as
 * awaited results; calls made by the host arrive at the hub and come out as Qt signals. Replies
 * and arguments are treated as untyped data, so the tests feed wrong types, empty texts and
 * overlong lists and check what remains.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include <QSignalSpy>

#include "core/host/DesktopEventHub.h"
#include "support/AwaitTask.h"
#include "support/FakeHost.h"
#include "support/FakeTime.h"

namespace orvel {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using test::FakeHost;
using test::spinUntil;
using Answer = FakeHost::Answer;

using test::awaitTask;

EncodableValue pathList(int n, const char* prefix = "/f") {
    EncodableList list;
    for (int i = 0; i < n; ++i) list.emplace_back(QStringLiteral("%1%2").arg(prefix).arg(i));
    return list;
}

// The messenger is declared first because the other two are built on it, and members are destroyed
// in reverse order.
struct HubFixture : ::testing::Test {
    engine::EngineMessenger messenger;
    FakeHost host{messenger, "orvel/desktop"};
    DesktopEventHub hub{messenger.appSide()};
};

TEST_F(HubFixture, CallsCarryTheirArgumentsAndReadTheReplies) {
    host.on("notify", Answer::of(true));
    host.on("autostart", Answer::of(true));
    // Echoes the argument back, so the result of setAutostart shows which value travelled to the
    // host.
    host.on("setAutostart", [](const engine::MethodCall& call) { return Answer::of(*call.arguments.find("enabled")); });
    // The list is cut to 20 items before unusable ones are dropped: 25 become 20, less the empty
    // text and the number makes 18, ending at /f19. Filtering first would give 20 items ending at
    // /f21.
    EncodableList reply = *pathList(25).asList();
    reply[1] = EncodableValue(QString());
    reply[2] = EncodableValue(int32_t(7));
    host.on("pickFiles", Answer::of(reply));

    EXPECT_TRUE(awaitTask(hub.notify("Откройте Orvel", "body", "dm:a:b")));
    EXPECT_TRUE(awaitTask(hub.autostart()));
    EXPECT_FALSE(awaitTask(hub.setAutostart(false)));
    EXPECT_TRUE(awaitTask(hub.setAutostart(true)));
    const std::optional<QStringList> picked = awaitTask(hub.pickFiles());
    ASSERT_TRUE(picked);
    const QStringList& files = *picked;
    ASSERT_EQ(files.size(), 18) << "the first 20 items, without the empty text and the number";
    EXPECT_EQ(files.first(), QStringLiteral("/f0"));
    EXPECT_EQ(files.last(), QStringLiteral("/f19"));

    ASSERT_EQ(host.methods(), (QStringList{"notify", "autostart", "setAutostart", "setAutostart", "pickFiles"}));
    const auto& notify = host.calls()[0].arguments;
    EXPECT_EQ(notify.find("title")->asString(), QStringLiteral("Откройте Orvel"));
    EXPECT_EQ(notify.find("body")->asString(), QStringLiteral("body"));
    EXPECT_EQ(notify.find("tag")->asString(), QStringLiteral("dm:a:b"));
    EXPECT_TRUE(host.calls()[1].arguments.isNull());
    EXPECT_EQ(host.calls()[4].arguments.find("kind")->asString(), QStringLiteral("file"));
}

TEST_F(HubFixture, AMissingHostOrAPlatformErrorReadsAsNone) {
    // Nothing scripted: every method is "not implemented".
    EXPECT_FALSE(awaitTask(hub.notify("t", "b", "x")));
    EXPECT_FALSE(awaitTask(hub.autostart()));
    EXPECT_FALSE(awaitTask(hub.setAutostart(true)));
    // The bool calls fold a missing host into false, while the picker keeps it apart from an empty
    // choice, which the null reply below yields.
    EXPECT_FALSE(awaitTask(hub.pickFiles()).has_value()) << "a host without a picker is told apart";

    host.on("autostart", Answer::error("denied"));
    host.on("reveal", Answer::error("denied"));
    host.on("pickFiles", Answer::of(EncodableValue()));
    host.on("notify", Answer::of("yes"));
    EXPECT_FALSE(awaitTask(hub.autostart()));
    EXPECT_FALSE(awaitTask(hub.invokeDesktop("reveal", EncodableMap{{"path", "/x"}})).has_value());
    EXPECT_EQ(awaitTask(hub.pickFiles()), QStringList()) << "no reply is an empty list";
    EXPECT_FALSE(awaitTask(hub.notify("t", "b", "x"))) << "only a bool true counts";

    // A hub without a messenger still completes its calls, with no value.
    DesktopEventHub unbound(nullptr);
    EXPECT_FALSE(awaitTask(unbound.invokeDesktop("autostart")).has_value());
}

TEST_F(HubFixture, HostCallsAreAnsweredAndPublishedInOrder) {
    QSignalSpy drops(&hub, &DesktopEventHub::filesDropped);
    QSignalSpy clicks(&hub, &DesktopEventHub::notificationClicked);

    EncodableList withEmpties = *pathList(25).asList();
    // Index 0 falls within the first 20 and is dropped, leaving 19 paths from /f1 to /f19. The
    // later gap is not made up with /f20.
    withEmpties[0] = EncodableValue(QString());
    withEmpties[21] = EncodableValue(QString());  // beyond the first 20 anyway
    EXPECT_TRUE(host.callApp("onDrop", EncodableMap{{"paths", withEmpties}}).isNull());
    host.callApp("onDrop", EncodableMap{{"paths", pathList(2, "/g")}});
    host.callApp("onDrop", EncodableMap{{"paths", EncodableList{EncodableValue(QString())}}});  // nothing left
    host.callApp("onDrop", EncodableMap{{"paths", "not a list"}});
    host.callApp("onDrop", pathList(3));  // not a map
    host.callApp("onNotificationClick", EncodableMap{{"tag", "dm:a:b"}});
    // A click without a usable tag is still published, with an empty one, so all three clicks
    // count. A drop without usable paths is not published, so two of the five drops count.
    host.callApp("onNotificationClick", EncodableMap{{"tag", int32_t(3)}});
    host.callApp("onNotificationClick", EncodableValue());
    host.callApp("somethingElse", EncodableMap{});

    ASSERT_EQ(drops.count(), 2);
    const QStringList first = drops.at(0).at(0).toStringList();
    ASSERT_EQ(first.size(), 19);
    EXPECT_EQ(first.first(), QStringLiteral("/f1"));
    EXPECT_EQ(first.last(), QStringLiteral("/f19"));
    EXPECT_EQ(drops.at(1).at(0).toStringList(), (QStringList{"/g0", "/g1"}));
    ASSERT_EQ(clicks.count(), 3);
    EXPECT_EQ(clicks.at(0).at(0).toString(), QStringLiteral("dm:a:b"));
    EXPECT_EQ(clicks.at(1).at(0).toString(), QString());
    EXPECT_EQ(clicks.at(2).at(0).toString(), QString());
}

}  // namespace
}  // namespace orvel
