/*
 * Checks how a launch map becomes a VoiceEntryRequest and how VoiceEntryService passes such
 * requests on. The parser is tested alone first, over a table of maps. Then a fake host on the
 * same messenger plays the native side: it calls "launch" towards the service, which emits
 * requested, and it answers "initialLaunch" when the service asks for the request the app was
 * started with. The fixture's host and service share one messenger, so answers set on the host
 * reach the service.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include <QSignalSpy>

#include "VoiceTesting.h"
#include "assistant/voice/VoiceEntryService.h"
#include "support/AwaitTask.h"
#include "support/ChannelCall.h"

namespace orvel::assistant {
namespace {

using namespace test;
using orvel::test::awaitTask;

TEST(VoiceEntryRequests, AreParsedFromTheLaunchMap) {
    struct Case {
        const char* name;
        EncodableMap map;
        VoiceEntryRequest expected;
    };
    // The input is well over the limit, so the expected 1000 letters can come only from cutting.
    // Each letter is one UTF-16 unit, so units and letters agree here.
    const QString long1500 = QString(1500, u'я');
    const std::vector<Case> cases{
        {"spaces from a tile", {{"text", "   "}, {"source", "qs_tile"}}, {VoiceEntrySource::quickTile, std::nullopt}},
        {"trimmed text", {{"text", "  найди кафе "}, {"source", "assist"}}, {VoiceEntrySource::assist, "найди кафе"}},
        {"cut to 1000",
         {{"text", long1500}, {"source", "shortcut"}},
         {VoiceEntrySource::shortcut, QString(1000, u'я')}},
        {"app intent", {{"source", "app_intent"}}, {VoiceEntrySource::appIntent, std::nullopt}},
        {"widget", {{"text", EncodableValue()}, {"source", "widget"}}, {VoiceEntrySource::widget, std::nullopt}},
        {"unknown source", {{"source", "launcher"}}, {VoiceEntrySource::unknown, std::nullopt}},
        {"case matters", {{"source", "QS_TILE"}}, {VoiceEntrySource::unknown, std::nullopt}},
        {"source not a string", {{"source", 3}}, {VoiceEntrySource::unknown, std::nullopt}},
        {"nothing", {}, {VoiceEntrySource::unknown, std::nullopt}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseVoiceEntryRequest(c.map), c.expected) << c.name;
    // A surrogate pair on the limit is not cut in half.
    const QString emoji = QString(999, u'a') + QStringLiteral("😀");
    // The emoji takes two UTF-16 units, at indexes 999 and 1000, so the string has 1001. A plain
    // cut at 1000 would keep a lone high surrogate, so the whole pair goes and 999 letters stay.
    EXPECT_EQ(parseVoiceEntryRequest({{"text", emoji}}).text, QString(999, u'a'));
    // A text of the wrong type throws, while a source of the wrong type merely becomes unknown.
    EXPECT_THROW(parseVoiceEntryRequest({{"text", 42}}), std::invalid_argument);
}

struct EntryFixture : ::testing::Test {
    // Declared first because the host and the service are built from it, and members are destroyed
    // in reverse order.
    engine::EngineMessenger messenger;
    FakeHost host{messenger, "orvel/voice_entry"};
    VoiceEntryService service{messenger.appSide()};
};

TEST_F(EntryFixture, LaunchCallsWithAMapBecomeRequests) {
    std::vector<VoiceEntryRequest> seen;
    QObject::connect(&service, &VoiceEntryService::requested, [&](const VoiceEntryRequest& r) { seen.push_back(r); });
    const auto launch =
        orvel::test::callChannel(host.channel(), "launch", EncodableMap{{"text", "позвони"}, {"source", "assist"}});
    EXPECT_EQ(launch.answers, 1);
    EXPECT_TRUE(launch.failure.isEmpty());
    EXPECT_TRUE(launch.value.isNull());
    // An argument that is not a map and a method with another name are both answered without a
    // failure, yet neither adds to seen.
    EXPECT_TRUE(orvel::test::callChannel(host.channel(), "launch", EncodableValue("text")).failure.isEmpty());
    EXPECT_TRUE(orvel::test::callChannel(host.channel(), "other", EncodableMap{{"text", "x"}}).failure.isEmpty());
    const auto wrongType = orvel::test::callChannel(host.channel(), "launch", EncodableMap{{"text", 5}});
    EXPECT_FALSE(wrongType.failure.isEmpty()) << "a text of the wrong type fails the call";
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (VoiceEntryRequest{VoiceEntrySource::assist, "позвони"}));

    // After dispose() the call finds no handler, which callChannel reports as "not implemented",
    // and the signal stays silent.
    service.dispose();
    const auto afterwards = orvel::test::callChannel(host.channel(), "launch", EncodableMap{{"text", "ещё"}});
    EXPECT_EQ(afterwards.failure, QStringLiteral("not implemented"));
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(EntryFixture, TheInitialLaunchRequest) {
    EXPECT_EQ(awaitTask(service.voiceEntryInitialLaunch()), std::nullopt) << "no native side";
    // A null answer means the app was not started by a voice request. It gives the same nullopt as
    // a missing native side, whereas an error answer below is thrown to the caller.
    host.on("initialLaunch", Answer::of(EncodableValue()));
    EXPECT_EQ(awaitTask(service.voiceEntryInitialLaunch()), std::nullopt);
    host.on("initialLaunch", Answer::of(EncodableMap{{"text", " найди кафе "}, {"source", "widget"}}));
    EXPECT_EQ(awaitTask(service.voiceEntryInitialLaunch()),
              std::optional(VoiceEntryRequest{VoiceEntrySource::widget, "найди кафе"}));
    host.on("initialLaunch", Answer::error("broken"));
    EXPECT_THROW(awaitTask(service.voiceEntryInitialLaunch()), engine::PlatformException);
    EXPECT_EQ(awaitTask(VoiceEntryService(nullptr).voiceEntryInitialLaunch()), std::nullopt) << "no messenger";
}

}  // namespace
}  // namespace orvel::assistant
