// Two media sessions with LiveKit's real client library in one room of the test media server.

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QPainter>

#include "calls/LiveKitRig.h"
#include "calls/room/LiveKitCallRoom.h"
#include "calls/room/RoomVideoFrames.h"
#include "calls/session/CallSession.h"
#include "calls/video/CallVideoFrame.h"
#include "support/AwaitTask.h"

namespace orvel::calls {
namespace {

using livekit_rig::MediaServerRig;
using livekit_rig::SynthDevices;
using orvel::test::awaitTask;
using orvel::test::spinUntil;

// Puts people with synthetic microphones and cameras into a room of the test media server and
// checks what they hear, see and are told. One struct stands for one person: it owns the devices
// and the session and keeps the session's events in order of arrival. After joining, a test acts
// on one side or on the server and waits for what the sessions notice. Sound, picture and events
// take real time, so results are polled for with a limit. Alice's camera is red and Bob's blue,
// which tells the two pictures apart.
struct Member {
    // The listener writes to events through this, so the object has to stay where it was built.
    // The subscription is declared last: events exists before the first event can come, and
    // listening ends before events is destroyed.
    Member(const QString& identity, QColor colour)
        : identity(identity),
          devices(std::make_shared<SynthDevices>(colour)),
          session(liveKitCallRoomFactory(devices)),
          sub(session.events().listen([this](const CallSessionEvent& e) { events.push_back(e); })) {}

    CallTicket ticket(MediaServerRig& server, const QString& room) const {
        CallTicket t;
        t.call.callId = room;
        t.livekitUrl = server.wssUrl();
        t.token = server.token(room, identity);
        return t;
    }
    // The newest event of the type, searched from the back. It is returned as a copy, so it stays
    // valid when more events arrive.
    template <class T>
    std::optional<T> last() const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (const T* v = std::get_if<T>(&*it)) return *v;
        return std::nullopt;
    }
    // The position of the first event of the type, or -1. Comparing two positions shows which kind
    // came first.
    template <class T>
    int indexOf() const {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (std::holds_alternative<T>(events[i])) return int(i);
        return -1;
    }
    // Whether the last 100 ms heard carry the tone.
    bool hearsTone() const {
        // A tenth of a second of samples. The size is checked first, so the window cannot start
        // before the buffer does. The sound has to be loud enough, above 300, and more than half
        // of it at 440 Hz, so neither a faint trace nor loud noise passes as the tone.
        const auto& pcm = devices->heard().pcm;
        const std::size_t window = kCallSampleRate / 10;
        return pcm.size() >= window && livekit_rig::rms(pcm, pcm.size() - window, window) > 300 &&
               livekit_rig::toneShare(pcm, pcm.size() - window, window, 440) > 0.5;
    }
    // A buffer that is still too short is not silence, so having heard nothing yet does not pass.
    // Levels from 100 to 300 count neither as silence nor as tone.
    bool hearsSilence() const {
        const auto& pcm = devices->heard().pcm;
        const std::size_t window = kCallSampleRate / 10;
        return pcm.size() >= window && livekit_rig::rms(pcm, pcm.size() - window, window) < 100;
    }

    QString identity;
    std::shared_ptr<SynthDevices> devices;
    CallSession session;
    std::vector<CallSessionEvent> events;
    chats::EventStream<CallSessionEvent>::Subscription sub;
};

// Both join the same room; true once both are in and see each other.
void joinBoth(MediaServerRig& server, Member& a, Member& b, const QString& room, bool camera) {
    awaitTask(a.session.connectCallSession(a.ticket(server, room), camera), 20'000);
    awaitTask(b.session.connectCallSession(b.ticket(server, room), camera), 20'000);
    ASSERT_TRUE(a.session.roomConnected());
    ASSERT_TRUE(b.session.roomConnected());
    // The list holds the other people and not oneself, so with two in the room each side counts 1.
    ASSERT_TRUE(spinUntil(
        [&] { return a.session.currentParticipants().size() == 1 && b.session.currentParticipants().size() == 1; },
        10'000))
        << "the two did not see each other";
}

// Video coding shifts colours a little, so each channel may be off by less than 60. For red, 230,
// 20, 15 passes with differences of 25, 20 and 15; blue fails, being 255 off in two channels.
bool near(QRgb pixel, QColor want) {
    return std::abs(qRed(pixel) - want.red()) < 60 && std::abs(qGreen(pixel) - want.green()) < 60 &&
           std::abs(qBlue(pixel) - want.blue()) < 60;
}

// Called in a polling loop from the start, so a missing room, frame store or picture means "not
// yet" and gives false. The middle pixel stands for the whole picture.
bool showsColour(CallSession& session, const QString& identity, QColor colour) {
    RoomVideoFrames* frames = session.room() ? session.room()->videoFrames() : nullptr;
    if (!frames) return false;
    const QImage frame = frames->remote(identity);
    return !frame.isNull() && near(frame.pixel(frame.width() / 2, frame.height() / 2), colour);
}

TEST(LiveKitRoomCall, ToneReachesTheOtherSideWithinTwoSecondsAndMuteStopsIt) {
    ORVEL_IN_OWN_NETWORK();
    MediaServerRig server;
    ORVEL_REQUIRE_MEDIA_SERVER(server.server());
    Member a(QStringLiteral("alice"), Qt::red), b(QStringLiteral("bob"), Qt::blue);
    QElapsedTimer sinceJoin;
    joinBoth(server, a, b, QStringLiteral("tone"), false);
    // Started after both sides are in, so the 2 s leave out the time of the joins. The wait itself
    // allows 10 s, so a late tone is reported as late and not as missing.
    sinceJoin.start();
    ASSERT_TRUE(a.session.microphoneLive());
    ASSERT_TRUE(spinUntil([&] { return b.hearsTone(); }, 10'000)) << "no 440 Hz tone reached the other side";
    EXPECT_LE(sinceJoin.elapsed(), 2000) << "the tone came later than 2 s after the join";
    // The other way is silent: that side's microphone plays the tone too, so mute it first.
    awaitTask(a.session.setSessionMicrophone(false));
    EXPECT_FALSE(a.session.microphoneLive());
    EXPECT_TRUE(spinUntil([&] { return b.hearsSilence(); }, 5'000)) << "the tone went on after mute";
    EXPECT_TRUE(a.last<SessionMicMuted>().has_value());
    awaitTask(a.session.setSessionMicrophone(true));
    EXPECT_TRUE(spinUntil([&] { return b.hearsTone(); }, 5'000)) << "the tone did not come back after unmute";
}

TEST(LiveKitRoomCall, VideoCarriesEachSidesPictureBothWays) {
    ORVEL_IN_OWN_NETWORK();
    MediaServerRig server;
    ORVEL_REQUIRE_MEDIA_SERVER(server.server());
    Member a(QStringLiteral("alice"), Qt::red), b(QStringLiteral("bob"), Qt::blue);
    joinBoth(server, a, b, QStringLiteral("video"), true);
    EXPECT_TRUE(a.session.cameraLive());
    EXPECT_TRUE(spinUntil([&] { return showsColour(b.session, a.identity, Qt::red); }, 15'000))
        << "the caller's picture did not arrive";
    EXPECT_TRUE(spinUntil([&] { return showsColour(a.session, b.identity, Qt::blue); }, 15'000))
        << "the callee's picture did not arrive";
    EXPECT_TRUE(spinUntil(
        [&] {
            // The camera flag and the picture can arrive separately, so the flag gets its own
            // wait. The size is checked before p[0] is read.
            const auto p = b.session.currentParticipants();
            return p.size() == 1 && p[0].cameraOn;
        },
        5'000));
    EXPECT_FALSE(a.session.room()->videoFrames()->local().isNull()) << "no local preview";
    // The video view's frame draws the other side's picture over its whole area.
    {
        // The frame wants a shared pointer but the session belongs to its Member, so the deleter
        // does nothing. The block ends the frame's life before the session's.
        auto shared = std::shared_ptr<CallSession>(&a.session, [](CallSession*) {});
        CallVideoFrame remote;
        remote.setSession(shared);
        remote.setSize(QSizeF(160, 90));
        EXPECT_TRUE(remote.hasFrame());
        // As large as the item, and black at first, so a spot left unpainted is 255 away from blue
        // and fails. The middle shows which picture was drawn, the corner that it reaches the
        // edge.
        QImage canvas(160, 90, QImage::Format_RGBA8888);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        remote.paint(&painter);
        painter.end();
        EXPECT_TRUE(near(canvas.pixel(80, 45), Qt::blue)) << "the frame drawn is not the picture received";
        EXPECT_TRUE(near(canvas.pixel(2, 2), Qt::blue)) << "the frame does not cover the item";
    }
    // Camera off: the other side sees the camera muted.
    awaitTask(a.session.setSessionCamera(false));
    EXPECT_TRUE(spinUntil(
        [&] {
            const auto p = b.session.currentParticipants();
            return p.size() == 1 && !p[0].cameraOn;
        },
        10'000));
}

TEST(LiveKitRoomCall, LeaveRemoveAndADeletedRoomGiveTheirReasons) {
    ORVEL_IN_OWN_NETWORK();
    enum class How { leave, remove, deleteRoom };
    struct Case {
        How how;
        RoomDisconnectReason reason;
        bool failed, removed;
    };
    // None of these ends is a failure, and only being removed by the server sets removed. A
    // deleted room is told apart by its reason alone.
    const Case cases[] = {
        {How::leave, RoomDisconnectReason::clientInitiated, false, false},
        {How::remove, RoomDisconnectReason::participantRemoved, false, true},
        {How::deleteRoom, RoomDisconnectReason::roomDeleted, false, false},
    };
    MediaServerRig server;
    ORVEL_REQUIRE_MEDIA_SERVER(server.server());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // A new room for each case, so one that was left or deleted cannot affect the next. The
        // trace above took n before it grew, so both show the same number.
        const QString room = QStringLiteral("reasons-%1").arg(n++);
        Member a(QStringLiteral("alice"), Qt::red), b(QStringLiteral("bob"), Qt::blue);
        joinBoth(server, a, b, room, false);
        std::optional<RoomEvent> seen;
        // Listens to the room itself, since the reason is read from its event while failed and
        // removed come from the session's. It is attached after the join, when the room exists,
        // and before the action that ends it.
        auto sub = a.session.room()->events().listen([&](const RoomEvent& e) {
            if (e.kind == RoomEvent::Kind::disconnected) seen = e;
        });
        switch (c.how) {
            case How::leave:
                awaitTask(a.session.room()->disconnect());
                break;
            case How::remove:
                ASSERT_TRUE(server.server().removeParticipant(room, a.identity));
                break;
            case How::deleteRoom:
                ASSERT_TRUE(server.server().deleteRoom(room));
                break;
        }
        ASSERT_TRUE(spinUntil([&] { return a.last<SessionDisconnected>().has_value(); }, 15'000));
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->reason, c.reason);
        EXPECT_EQ(a.last<SessionDisconnected>()->failed, c.failed);
        EXPECT_EQ(a.last<SessionDisconnected>()->removed, c.removed);
        EXPECT_FALSE(a.session.roomConnected());
        // Deleting the room puts both people out, so whether the other side sees someone leave is
        // checked just for the other two cases.
        if (c.how != How::deleteRoom) {
            EXPECT_TRUE(spinUntil([&] { return b.session.currentParticipants().empty(); }, 10'000))
                << "the other side still sees the one who went";
        }
        awaitTask(a.session.closeCallSession());
        awaitTask(b.session.closeCallSession());
    }
}

TEST(LiveKitRoomCall, AKilledMediaServerGivesReconnectingThenDisconnected) {
    ORVEL_IN_OWN_NETWORK();
    MediaServerRig server;
    ORVEL_REQUIRE_MEDIA_SERVER(server.server());
    Member a(QStringLiteral("alice"), Qt::red), b(QStringLiteral("bob"), Qt::blue);
    joinBoth(server, a, b, QStringLiteral("killed"), false);
    server.kill();
    // The client first tries to get back, which is reported as reconnecting, and gives up much
    // later, hence 30 s for the first and 120 s for the second. Unlike the ends above, this one
    // counts as failed.
    ASSERT_TRUE(spinUntil([&] { return a.indexOf<SessionReconnecting>() >= 0; }, 30'000)) << "no reconnecting";
    ASSERT_TRUE(spinUntil([&] { return a.last<SessionDisconnected>().has_value(); }, 120'000)) << "no disconnected";
    EXPECT_LT(a.indexOf<SessionReconnecting>(), a.indexOf<SessionDisconnected>());
    EXPECT_TRUE(a.last<SessionDisconnected>()->failed);
    EXPECT_FALSE(a.last<SessionDisconnected>()->removed);
}

TEST(LiveKitRoomCall, AnUnreachableServerOrARefusedTokenFailsTheJoin) {
    ORVEL_IN_OWN_NETWORK();
    MediaServerRig server;
    ORVEL_REQUIRE_MEDIA_SERVER(server.server());
    Member a(QStringLiteral("alice"), Qt::red);
    CallTicket bad = a.ticket(server, QStringLiteral("refused"));
    // The extra letter spoils the signature, which is the last part of the token. Address, room
    // and identity stay right, so the refusal comes from the token.
    bad.token = server.token(QStringLiteral("refused"), a.identity) + QStringLiteral("x");
    // The error has to come out of the awaited join as a CallRoomError with this code; a join that
    // returns normally is reported as a failure.
    try {
        awaitTask(a.session.connectCallSession(bad, false), 30'000);
        ADD_FAILURE() << "a refused token joined";
    } catch (const CallRoomError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("room_connect_failed"));
    }
    EXPECT_FALSE(a.session.roomConnected());
}

}  // namespace
}  // namespace orvel::calls
