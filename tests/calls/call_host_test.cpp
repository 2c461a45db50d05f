// The call host: what arrives in chat messages reaches the controller or the receptionist inbox, and
// an incoming call opens the call screen.

#include <gtest/gtest.h>

#include "calls/ControllerRig.h"
#include "calls/controller/CallProviders.h"
#include "calls/host/CallHost.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "data/keys/ConfirmKeyProviders.h"

namespace orvel::calls {
namespace {

using test::CallJson;
using test::ScriptedHttp;

// Puts a CallHost on a container whose controller is the scripted rig's, and records its two
// outputs in lists: filed cards and opened locations. Member order matters: rig comes first
// because the container's overrides read rig.controller, and host comes last because it takes the
// container and is destroyed before everything it refers to.
struct HostRig {
    explicit HostRig(const char* kind = "audio")
        : container({callControllerProvider.overrideWithValue(rig.controller),
                     chats::chatRepositoryProvider.overrideWithValue(std::shared_ptr<chats::ChatRepository>()),
                     data::confirmKeyProvider.overrideWithValue(std::optional<data::ConfirmKey>()),
                     secretaryCardReceiverProvider.overrideWithValue(
                         [this](const CallJson& card, const QString& conversation, const QString& sender) {
                             cards << std::tuple{card, conversation, sender};
                             return true;
                         })}),
          host(container, [this](const QString& location) { opened << location; }) {
        // This record is the service's answer for c1. Its kind decides the route: invite() says
        // audio even in the video case, where the expected location still carries video=1.
        const CallJson record =
            test::callJson(QStringLiteral("c1"), QStringLiteral("dm:alice:bob"), QStringLiteral("bob"),
                           {QStringLiteral("alice"), QStringLiteral("bob")}, kind);
        rig.http.route("GET", QStringLiteral("/calls/v1/calls/c1"), ScriptedHttp::Answer::json(200, record));
    }
    // Settles after routing, so a lookup started by the payload is answered before the test checks
    // anything.
    void arrive(const char* conversation, CallJson payload, const char* sender = "bob") {
        host.routeIncomingPayload({QString::fromLatin1(conversation), std::move(payload), QString::fromLatin1(sender)});
        rig.settle();
    }

    test::ControllerRig rig;
    ProviderContainer container;
    QList<std::tuple<CallJson, QString, QString>> cards;
    QStringList opened;
    CallHost host;
};

// The conversation named here travels inside the payload, apart from the one given to arrive(), so
// the two can be made to disagree.
CallJson invite(const char* conversation = "dm:alice:bob") {
    return callSignalToJson(
        {QStringLiteral("invite"), QStringLiteral("c1"), QString::fromLatin1(conversation), CallKind::audio});
}

TEST(CallHostRouting, AnInviteRingsAndOpensTheCallScreenOnceWithTheCallsKind) {
    struct Case {
        const char* kind;
        QString route;
    };
    // The colons of the chat id are percent-encoded: dm:alice:bob becomes dm%3Aalice%3Abob. An
    // audio call adds no video parameter.
    for (const Case& c : {Case{"audio", QStringLiteral("/call/bob?chat=dm%3Aalice%3Abob&in=1")},
                          Case{"video", QStringLiteral("/call/bob?chat=dm%3Aalice%3Abob&video=1&in=1")}}) {
        HostRig h(c.kind);
        EXPECT_EQ(h.host.controller(), h.rig.controller);
        h.arrive("dm:alice:bob", invite());
        EXPECT_EQ(h.rig.controller->state(), CallState::ringing) << c.kind;
        // The same invite for c1 comes again, and the list must still hold a single location.
        h.arrive("dm:alice:bob", invite());
        EXPECT_EQ(h.opened, QStringList{c.route});
    }
}

TEST(CallHostRouting, ASignalNamingAnotherConversationIsDropped) {
    HostRig h;
    h.arrive("dm:alice:carol", invite("dm:alice:bob"));
    EXPECT_EQ(h.rig.controller->state(), CallState::idle);
    EXPECT_TRUE(h.rig.http.requests().isEmpty()) << "not even looked up";
    // Neither a call payload without an id or conversation nor an array in place of an object may
    // open a screen.
    h.arrive("dm:alice:bob", CallJson{{"t", "call"}, {"type", "ring"}});
    h.arrive("dm:alice:bob", CallJson::array());
    EXPECT_TRUE(h.opened.isEmpty());
}

TEST(CallHostRouting, ReceptionistCardsAreFiledOnlyFromOneOfTheTwoPeopleOfTheirDirectChat) {
    HostRig h;
    auto card = [](const char* conversation) {
        return CallJson{{"t", "secretary_card"}, {"v", 1}, {"call_id", "c1"}, {"conversation_id", conversation}};
    };
    h.arrive("dm:alice:bob", card("dm:alice:bob"));
    ASSERT_EQ(h.cards.size(), 1);
    EXPECT_EQ(std::get<2>(h.cards[0]), QStringLiteral("bob"));
    // The count must stay at one through four more cards: one from a group, one from mallory, who
    // is not in the chat, one naming dm:alice:carol while arriving in dm:alice:bob, and one sent
    // by alice.
    h.arrive("g:team", card("g:team"));
    h.arrive("dm:alice:bob", card("dm:alice:bob"), "mallory");
    h.arrive("dm:alice:bob", card("dm:alice:carol"));
    h.arrive("dm:alice:bob", card("dm:alice:bob"), "alice");
    EXPECT_EQ(h.cards.size(), 1);
    EXPECT_EQ(h.rig.controller->state(), CallState::idle) << "a refused card is no call signal either";
}

}  // namespace
}  // namespace orvel::calls
