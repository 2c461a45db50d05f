// The media session over fake rooms, the loopback rooms and the unavailable room.

#include <gtest/gtest.h>

#include "calls/CallsTexts.h"
#include "calls/ControllerRig.h"
#include "calls/FakeCallRoom.h"
#include "calls/room/LoopbackCallRoom.h"
#include "calls/room/UnavailableCallRoom.h"
#include "calls/session/CallSession.h"
#include "core/text/AppStrings.h"
#include "support/AwaitTask.h"

namespace orvel::calls {
namespace {

using test::awaitTask;

// The defaults form a ticket that passes the secure address check. Tests override the address to
// be refused, or address and token to put several sessions in one room.
CallTicket ticket(QString url = QStringLiteral("wss://media.test/r1"), QString token = QStringLiteral("lk-a")) {
    CallTicket t;
    t.call.callId = QStringLiteral("c1");
    t.livekitUrl = std::move(url);
    t.token = std::move(token);
    return t;
}

// Every event the session published, by kind.
struct SessionLog {
    // The listener captures this, so a log must stay where it was constructed and not be copied or
    // moved.
    explicit SessionLog(CallSession& session)
        : sub(session.events().listen([this](const CallSessionEvent& e) { events.push_back(e); })) {}
    template <class T>
    int count() const {
        return int(std::count_if(events.begin(), events.end(),
                                 [](const CallSessionEvent& e) { return std::holds_alternative<T>(e); }));
    }
    // Searches from the newest event backwards and returns a copy, or nullopt if no event of that
    // kind was published.
    template <class T>
    std::optional<T> last() const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (const T* v = std::get_if<T>(&*it)) return *v;
        return std::nullopt;
    }
    // Declared before sub, so the list exists before the listener can write to it and is destroyed
    // after the subscription.
    std::vector<CallSessionEvent> events;
    chats::EventStream<CallSessionEvent>::Subscription sub;
};

void settle() { test::ControllerRig::settle(); }

TEST(CallSessionEvents, RoomEventsBecomeTheFewSessionEvents) {
    using K = RoomEvent::Kind;
    using R = RoomDisconnectReason;
    // The index is the position of the event type in the CallSessionEvent variant, so reordering
    // its alternatives means updating this table.
    struct Case {
        K kind;
        std::optional<R> reason;
        bool local;
        int index;  // the variant published last
        bool failed = false, removed = false;
    };
    // A disconnect counts as failed for a server shutdown or when no reason is given. Removal sets
    // its own flag instead, and leaving or a deleted room sets neither.
    const Case cases[] = {
        {K::reconnecting, std::nullopt, false, 3},
        {K::reconnected, std::nullopt, false, 4},
        {K::disconnected, R::clientInitiated, false, 5, false, false},
        {K::disconnected, R::roomDeleted, false, 5, false, false},
        {K::disconnected, R::participantRemoved, false, 5, false, true},
        {K::disconnected, R::serverShutdown, false, 5, true, false},
        {K::disconnected, std::nullopt, false, 5, true, false},
        {K::trackMuted, std::nullopt, true, 0},
        {K::participantConnected, std::nullopt, false, 0},
        {K::activeSpeakersChanged, std::nullopt, false, 0},
    };
    for (const Case& c : cases) {
        // New rooms and a new session for each row, so a disconnect in one case cannot affect the
        // next.
        test::FakeRooms rooms;
        CallSession session(rooms.factory());
        awaitTask(session.connectCallSession(ticket(), false));
        SessionLog log(session);
        rooms.raise(c.kind, c.reason, c.local);
        ASSERT_FALSE(log.events.empty()) << int(c.kind);
        EXPECT_EQ(log.events.back().index(), size_t(c.index)) << int(c.kind);
        if (const auto* gone = std::get_if<SessionDisconnected>(&log.events.back())) {
            EXPECT_EQ(gone->failed, c.failed);
            EXPECT_EQ(gone->removed, c.removed);
        }
        // The table expects variant 0 last for a local mute, so the mute event is published before
        // it and has to be counted separately.
        if (c.kind == K::trackMuted) {
            EXPECT_EQ(log.count<SessionMicMuted>(), 1);
        }
    }
}

TEST(CallSessionJoin, OnlyASecureRoomAddressIsJoined) {
    test::FakeRooms rooms;
    CallSession session(rooms.factory());
    // One unencrypted socket, one wrong scheme and one address with no scheme. ADD_FAILURE lets
    // the loop go on to the remaining addresses after a miss.
    for (const char* url : {"ws://media.test/r", "https://media.test/r", "media.test"}) {
        try {
            awaitTask(session.connectCallSession(ticket(QString::fromLatin1(url)), false));
            ADD_FAILURE() << url;
        } catch (const CallRoomError& e) {
            EXPECT_EQ(e.code(), QStringLiteral("insecure_url"));
        }
    }
    // A wss address whose host the pin policy does not pin is refused the same way.
    session.setRoomUrlPolicy([](const QUrl& url) { return url.host() == QLatin1String("media.test"); });
    EXPECT_THROW(awaitTask(session.connectCallSession(ticket(QStringLiteral("wss://elsewhere.test/r")), false)),
                 CallRoomError);
    // No room was created for any of the four attempts, so the address is checked before the
    // factory is used.
    EXPECT_EQ(rooms.script->created, 0);
}

TEST(CallSessionJoin, JoiningPublishesTheMicrophoneAndReportsDevicesThatFail) {
    test::FakeRooms rooms;
    CallSession session(rooms.factory());
    SessionLog log(session);
    // The broken camera must not fail the join: the await below returns normally, the microphone
    // is live, and the failure arrives as a SessionDeviceFailed event.
    rooms.script->cameraFailure = std::make_exception_ptr(std::runtime_error("no camera"));
    rooms.script->remotes = {{QStringLiteral("b"), true, false}, {QStringLiteral("c"), true, true}};
    awaitTask(session.connectCallSession(ticket(), true));
    EXPECT_TRUE(session.microphoneLive());
    EXPECT_FALSE(session.cameraLive());
    ASSERT_TRUE(log.last<SessionDeviceFailed>());
    EXPECT_TRUE(log.last<SessionDeviceFailed>()->camera);
    ASSERT_TRUE(log.last<SessionParticipants>());
    EXPECT_EQ(log.last<SessionParticipants>()->participants,
              (std::vector<CallParticipant>{{QStringLiteral("b"), true}, {QStringLiteral("c"), false}}))
        << "a muted camera is off";

    // The last argument asks for the microphone to stay off. The session is still in its first
    // room, so this join also has to leave that one.
    awaitTask(session.connectCallSession(ticket(), false, false));
    EXPECT_EQ(rooms.script->disconnects, 1) << "a second join leaves the first room";
    EXPECT_FALSE(session.microphoneLive()) << "joined with the microphone off as asked";
    awaitTask(session.closeCallSession());
    // Closing again with no room left must complete without an error.
    awaitTask(session.closeCallSession());
    EXPECT_FALSE(session.hasRoom());
    EXPECT_TRUE(session.currentParticipants().empty());
}

TEST(CallSessionJoin, AClosedJoinLeavesTheRoomItWasJoining) {
    test::FakeRooms rooms;
    // Holds the connect halfway, so that the close below arrives while the join is still waiting.
    rooms.script->holdConnect = true;
    CallSession session(rooms.factory());
    // Watched runs the join without blocking the test, which awaitTask would do until the join had
    // finished.
    test::Watched<void> joining(session.connectCallSession(ticket(), true));
    settle();
    awaitTask(session.closeCallSession());
    // The join resumes only after the close. It must then finish, drop its room and leave no
    // microphone publishing.
    rooms.script->releaseConnect();
    settle();
    ASSERT_TRUE(joining.done());
    EXPECT_FALSE(rooms.last()) << "left and gone";
    EXPECT_EQ(rooms.script->liveMicrophones, 0);
}

TEST(CallRooms, TheUnavailableRoomFailsWithATextTheUserSees) {
    CallSession session(unavailableCallRoomFactory());
    try {
        awaitTask(session.connectCallSession(ticket(), false));
        FAIL();
    } catch (const CallRoomError& e) {
        // The code identifies the error to the program, while the message is the translated text
        // and is compared through the same uiText() lookup.
        EXPECT_EQ(e.code(), QStringLiteral("room_unavailable"));
        EXPECT_EQ(e.message(), uiText(call_texts::roomUnavailable));
    }
}

TEST(CallRooms, TwoLoopbackSessionsOfOneTicketSeeEachOther) {
    auto registry = LoopbackRoomRegistry::create();
    CallSession a(registry->factory()), b(registry->factory());
    SessionLog aLog(a), bLog(b);
    // The shared address puts both sessions in one room, and the token becomes the participant's
    // id there. Only b joins with video, so a sees b with the camera on, b sees a with it off, and
    // neither list contains its owner.
    awaitTask(a.connectCallSession(ticket(QStringLiteral("wss://loop/r1"), QStringLiteral("a")), false));
    awaitTask(b.connectCallSession(ticket(QStringLiteral("wss://loop/r1"), QStringLiteral("b")), true));
    settle();
    EXPECT_EQ(registry->occupancy(QStringLiteral("wss://loop/r1")), 2);
    ASSERT_TRUE(aLog.last<SessionParticipants>());
    EXPECT_EQ(aLog.last<SessionParticipants>()->participants,
              (std::vector<CallParticipant>{{QStringLiteral("b"), true}}));
    EXPECT_EQ(bLog.last<SessionParticipants>()->participants,
              (std::vector<CallParticipant>{{QStringLiteral("a"), false}}));

    // The mute comes from the room, not from b itself, yet b's session must both publish it and
    // report its microphone as off.
    registry->muteMicrophone(QStringLiteral("wss://loop/r1"), QStringLiteral("b"));
    settle();
    EXPECT_EQ(bLog.count<SessionMicMuted>(), 1);
    EXPECT_FALSE(b.microphoneLive());

    // Removal reaches the two sides differently: b is disconnected with the removed flag, while a
    // stays in the room with an empty participant list.
    registry->removeParticipant(QStringLiteral("wss://loop/r1"), QStringLiteral("b"));
    settle();
    ASSERT_TRUE(bLog.last<SessionDisconnected>());
    EXPECT_TRUE(bLog.last<SessionDisconnected>()->removed);
    EXPECT_TRUE(aLog.last<SessionParticipants>()->participants.empty());

    // Deleting the room is an ordinary end for a, so neither flag is set, in line with the
    // roomDeleted row of the event table.
    registry->deleteRoom(QStringLiteral("wss://loop/r1"));
    settle();
    ASSERT_TRUE(aLog.last<SessionDisconnected>());
    EXPECT_FALSE(aLog.last<SessionDisconnected>()->failed);
    EXPECT_FALSE(aLog.last<SessionDisconnected>()->removed);
    EXPECT_FALSE(a.roomConnected());
}

}  // namespace
}  // namespace orvel::calls
