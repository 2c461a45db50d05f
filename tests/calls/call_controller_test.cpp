// The call controller on one device: placing, ringing, answering, refusing and ending calls over the
// in-memory calls service, fake rooms and fake time.

#include <gtest/gtest.h>

#include "calls/ControllerRig.h"

namespace orvel::calls {
namespace {

using test::CallJson;
using test::ControllerRig;
using test::ScriptedHttp;

const QString kDirect = QStringLiteral("dm:alice:bob");

// The defaults describe a signal of call c1 without a kind. The same helper builds the signals fed
// in and those expected in rig.sent, so a comparison covers type, call, conversation and kind
// together.
CallSignal signal(const char* type, const char* callId = "c1", QString conversation = kDirect,
                  std::optional<CallKind> kind = std::nullopt) {
    return CallSignal{QString::fromLatin1(type), QString::fromLatin1(callId), std::move(conversation), kind};
}

// Alice is rung by bob for call `callId`, as the calls service describes it.
void serveIncoming(ControllerRig& rig, const QString& callId, CallJson record) {
    // The ringing needs the GET; join answers an accept with a ticket for the same record, and end
    // answers a hang-up or a decline.
    rig.http.route("GET", QStringLiteral("/calls/v1/calls/") + callId, ScriptedHttp::Answer::json(200, record));
    rig.http.route("POST", QStringLiteral("/calls/v1/calls/") + callId + QStringLiteral("/join"),
                   ScriptedHttp::Answer::json(200, test::ticketJson(record, QStringLiteral("alice"))));
    rig.http.route("POST", QStringLiteral("/calls/v1/calls/") + callId + QStringLiteral("/end"),
                   ScriptedHttp::Answer::json(200, CallJson::object()));
}
CallJson bobsCall(const char* callId = "c1", const char* kind = "audio") {
    return test::callJson(QString::fromLatin1(callId), kDirect, QStringLiteral("bob"),
                          {QStringLiteral("alice"), QStringLiteral("bob")}, kind);
}
// The record is served before the invite, because the controller looks the call up while handling
// the signal. The signal says audio whatever `kind` is; only the record carries that kind.
void ringFromBob(ControllerRig& rig, const char* callId = "c1", const char* kind = "audio") {
    serveIncoming(rig, QString::fromLatin1(callId), bobsCall(callId, kind));
    test::awaitTask(
        rig.controller->handleCallSignal(signal("invite", callId, kDirect, CallKind::audio), QStringLiteral("bob")));
}

// Follows one call through its usual course. The caller is in the room with a live microphone
// while it still rings. Once the callee has joined, hanging up ends the call on the server but
// sends no cancel, as no device is left ringing.
TEST(CallControllerCaller, ACallRingsGoesActiveWhenTheCalleeJoinsAndHangsUpWithoutCancel) {
    ControllerRig rig;
    rig.serveCreate(QStringLiteral("c1"));
    rig.startCall();
    EXPECT_EQ(rig.controller->state(), CallState::ringing);
    // startCall() passes through connecting before it rings, and both changes are reported in that
    // order.
    EXPECT_EQ(rig.states, (QList<CallState>{CallState::connecting, CallState::ringing}));
    ASSERT_EQ(rig.sent.size(), 1);
    EXPECT_EQ(rig.sent[0].first, signal("invite", "c1", kDirect, CallKind::audio));
    EXPECT_EQ(rig.sent[0].second, QStringList{QStringLiteral("bob")});
    EXPECT_TRUE(rig.session->microphoneLive());
    EXPECT_EQ(rig.controller->screenMode(), CallScreenMode::voice);

    rig.remoteJoins();
    rig.settle();
    EXPECT_EQ(rig.controller->state(), CallState::active);
    EXPECT_EQ(rig.time.pendingTimers(), 0) << "the ring timer went with the ringing";

    test::awaitTask(rig.controller->hangUpCall());
    EXPECT_EQ(rig.controller->state(), CallState::ended);
    EXPECT_EQ(rig.controller->endReason(), CallEndReason::hangUp);
    EXPECT_EQ(rig.sentTypes(), QStringList{QStringLiteral("invite")});
    EXPECT_EQ(rig.serverEnds(QStringLiteral("c1")), 1);
    EXPECT_FALSE(rig.session->roomConnected());
    EXPECT_EQ(rig.controller->screenMode(), CallScreenMode::normal);
    EXPECT_EQ(rig.controller->currentCall()->callId, QStringLiteral("c1")) << "the outcome stays readable";
}

// The ring limit is exact: after 44999 ms the call still rings, and one more millisecond ends it
// as missed. The cancel goes to the member who got the invite, and the server is told once.
TEST(CallControllerCaller, NobodyAnsweringEndsAsMissedAt45SecondsWithACancel) {
    ControllerRig rig;
    rig.serveCreate(QStringLiteral("c1"));
    rig.startCall();
    rig.time.advance(44999);
    rig.settle();
    EXPECT_EQ(rig.controller->state(), CallState::ringing);
    rig.time.advance(1);
    rig.settle();
    EXPECT_EQ(rig.controller->state(), CallState::ended);
    EXPECT_EQ(rig.controller->endReason(), CallEndReason::missed);
    EXPECT_EQ(rig.sentTypes(), (QStringList{QStringLiteral("invite"), QStringLiteral("cancel")}));
    EXPECT_EQ(rig.sent[1].second, QStringList{QStringLiteral("bob")});
    EXPECT_EQ(rig.serverEnds(QStringLiteral("c1")), 1);
}

// Covers how the ring time follows from the callee's settings. With after_sec 20 the hand-over
// comes at 20000 ms; with 90 it comes at 45000 ms, as the ring limit caps it, and there the
// receptionist takes precedence over a missed call. The mode dnd skips the ringing.
TEST(CallControllerCaller, TheCalleesSettingsDecideWhenTheReceptionistTakesOver) {
    struct Case {
        const char* settings;
        qint64 takesOverAtMs;  // 0: at once, without ringing
    };
    const Case cases[] = {
        {R"({"modes":["no_answer"],"after_sec":20})", 20000},
        {R"({"modes":["no_answer"],"after_sec":90})", 45000},
        {R"({"modes":["dnd"]})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ControllerRig rig;
        rig.serveCreate(QStringLiteral("c1"), CallJson::parse(c.settings));
        rig.startCall();
        // With dnd the receptionist takes over inside startCall(), so no time passes, nobody is
        // rung and no room is joined.
        if (c.takesOverAtMs == 0) {
            EXPECT_EQ(rig.controller->state(), CallState::secretary);
            EXPECT_TRUE(rig.sent.isEmpty()) << "no invite";
            EXPECT_EQ(rig.rooms.script->connects, 0) << "no room";
        } else {
            // Stops one millisecond short of the hand-over and then crosses it, so both an early
            // and a late timer would fail.
            rig.time.advance(c.takesOverAtMs - 1);
            rig.settle();
            EXPECT_EQ(rig.controller->state(), CallState::ringing);
            rig.time.advance(1);
            rig.settle();
            EXPECT_EQ(rig.controller->state(), CallState::secretary);
            EXPECT_EQ(rig.sentTypes(), (QStringList{QStringLiteral("invite"), QStringLiteral("cancel")}));
            EXPECT_FALSE(rig.session->roomConnected()) << "the caller left the room";
        }
        // The call has already ended on the server here, although the receptionist is still at
        // work: the fake's run lasts until finish(). Only then does the controller reach ended.
        EXPECT_EQ(rig.serverEnds(QStringLiteral("c1")), 1);
        ASSERT_EQ(rig.secretary->runs.size(), 1);
        EXPECT_EQ(rig.secretary->runs[0].call.callId, QStringLiteral("c1"));
        rig.secretary->finish();
        rig.settle();
        EXPECT_EQ(rig.controller->state(), CallState::ended);
        EXPECT_EQ(rig.controller->endReason(), CallEndReason::secretary);
    }
}

// Each refusal looks at its own mode. A busy needs the mode busy, so no_answer does not hand it
// over; a decline is handed over with no_answer. The signal secretary is the callee's own request
// and needs no settings.
TEST(CallControllerCaller, RefusalsHandOverOrEndByTheCalleesModes) {
    struct Case {
        const char* type;
        std::optional<const char*> settings;
        bool receptionist;
    };
    const Case cases[] = {
        {"busy", std::nullopt, false},           {"busy", R"({"modes":["no_answer"]})", false},
        {"busy", R"({"modes":["busy"]})", true}, {"decline", std::nullopt, false},
        {"decline", R"({"modes":[]})", false},   {"decline", R"({"modes":["no_answer"],"after_sec":40})", true},
        {"secretary", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.settings.value_or("none"));
        ControllerRig rig;
        rig.serveCreate(QStringLiteral("c1"), c.settings ? std::optional(CallJson::parse(*c.settings)) : std::nullopt);
        // No time is advanced in these cases, so the decline with after_sec 40 shows that a
        // refusal hands over at once and does not wait out the delay.
        rig.startCall();
        test::awaitTask(rig.controller->handleCallSignal(signal(c.type), QStringLiteral("bob")));
        rig.settle();
        if (c.receptionist) {
            EXPECT_EQ(rig.controller->state(), CallState::secretary);
            ASSERT_EQ(rig.secretary->runs.size(), 1);
            // Without settings of the callee the receptionist still gets a full set, the default
            // one.
            if (!c.settings) {
                EXPECT_EQ(rig.secretary->runs[0].settings, defaultSecretarySettings());
            }
        } else {
            EXPECT_EQ(rig.controller->state(), CallState::ended);
            EXPECT_EQ(rig.controller->endReason(), CallEndReason::declined);
            EXPECT_TRUE(rig.secretary->runs.isEmpty());
        }
    }
    // This rig has no receptionist. Neither the callee's modes nor the explicit secretary signal
    // can then hand the call over, and it ends as a plain refusal.
    ControllerRig alone(QStringLiteral("alice"), false);
    alone.serveCreate(QStringLiteral("c1"), CallJson::parse(R"({"modes":["busy"]})"));
    alone.startCall();
    test::awaitTask(alone.controller->handleCallSignal(signal("secretary"), QStringLiteral("bob")));
    alone.settle();
    EXPECT_EQ(alone.controller->endReason(), CallEndReason::declined) << "no receptionist, no hand-over";
}

// With no_answer set, a decline that counted would start the receptionist, so an empty list of
// runs shows that it was dropped. The four ignored declines come from a stranger, from the caller
// herself, for another call, and from bob after the call became active.
TEST(CallControllerCaller, RefusalsAfterAnsweringOrFromStrangersAreIgnored) {
    ControllerRig rig;
    rig.serveCreate(QStringLiteral("c1"), CallJson::parse(R"({"modes":["no_answer"]})"));
    rig.startCall();
    for (const char* stranger : {"mallory", "alice"})
        test::awaitTask(rig.controller->handleCallSignal(signal("decline"), QString::fromLatin1(stranger)));
    test::awaitTask(rig.controller->handleCallSignal(signal("decline", "other"), QStringLiteral("bob")));
    rig.settle();
    EXPECT_EQ(rig.controller->state(), CallState::ringing);
    rig.remoteJoins();
    rig.settle();
    test::awaitTask(rig.controller->handleCallSignal(signal("decline"), QStringLiteral("bob")));
    rig.settle();
    EXPECT_EQ(rig.controller->state(), CallState::active);
    EXPECT_TRUE(rig.secretary->runs.isEmpty());
}

// A second start is refused both while ringing and while active. The error goes to whoever asked
// for the second call, and the running call keeps its state.
TEST(CallControllerCaller, AStartDuringACallFailsAndLeavesItAsItIs) {
    ControllerRig rig;
    rig.serveCreate(QStringLiteral("c1"));
    rig.startCall();
    for (CallState expected : {CallState::ringing, CallState::active}) {
        if (expected == CallState::active) {
            rig.remoteJoins();
            rig.settle();
        }
        test::Watched<void> second(rig.controller->startCall(kDirect, CallKind::video));
        rig.settle();
        ASSERT_TRUE(second.failed());
        EXPECT_THROW(second.get(), CallStateError);
        EXPECT_EQ(rig.controller->state(), expected);
    }
    test::awaitTask(rig.controller->hangUpCall());
    // The participants belong to the script that the rooms of one rig share. Left in place, bob
    // would already stand in the second call's new room, which is expected to ring.
    rig.rooms.script->remotes.clear();
    rig.serveCreate(QStringLiteral("c2"));
    rig.startCall();
    EXPECT_EQ(rig.controller->state(), CallState::ringing) << "a new call may start from ended";
    EXPECT_EQ(rig.controller->currentCall()->callId, QStringLiteral("c2"));
}

// Covers a failure on either side of the call's creation. When the room fails, the server already
// has c1, so it must be ended there, and bob has not been invited yet. When the creation itself is
// refused, the error field of the answer becomes the exception's message.
TEST(CallControllerCaller, AFailureWhilePlacingEndsTheCallAsFailedAndReachesTheCaller) {
    ControllerRig rig;
    rig.serveCreate(QStringLiteral("c1"));
    rig.rooms.script->connectFailure =
        std::make_exception_ptr(CallRoomError(QStringLiteral("room_unavailable"), QStringLiteral("no")));
    // The task stays in rig.pending, so its failure can be examined after the controller has
    // settled.
    rig.startCall();
    ASSERT_TRUE(rig.pending->failed());
    EXPECT_THROW(rig.pending->get(), CallRoomError);
    EXPECT_EQ(rig.controller->endReason(), CallEndReason::failed);
    EXPECT_TRUE(rig.sent.isEmpty());
    EXPECT_EQ(rig.serverEnds(QStringLiteral("c1")), 1);

    ControllerRig refused;
    refused.http.route("POST", QStringLiteral("/calls/v1/calls"),
                       ScriptedHttp::Answer::json(403, {{"error", "only_admins"}}));
    refused.startCall(QStringLiteral("g1"));
    ASSERT_TRUE(refused.pending->failed());
    try {
        refused.pending->get();
    } catch (const CallsApiException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("only_admins"));
    }
    EXPECT_EQ(refused.controller->endReason(), CallEndReason::failed);
}

// The hang-up comes before the call has an id, so it has nothing to end on the server. When the
// held answer arrives, startCall() must notice that its call is over, end c1 and stop before a
// room is created.
TEST(CallControllerCaller, AHangUpWhileTheServerAnswersNeverJoinsTheRoom) {
    ControllerRig rig;
    rig.serveCreate(QStringLiteral("c1"));
    rig.http.hold(QStringLiteral("/calls/v1/calls"));
    rig.startCall();
    // The hang-up has to complete while the creation is still held; it may not wait for that
    // answer.
    test::awaitTask(rig.controller->hangUpCall());
    EXPECT_EQ(rig.controller->state(), CallState::ended);
    rig.http.release();
    rig.settle();
    EXPECT_TRUE(rig.pending->done());
    EXPECT_EQ(rig.rooms.script->created, 0);
    EXPECT_TRUE(rig.sent.isEmpty());
    EXPECT_EQ(rig.serverEnds(QStringLiteral("c1")), 1) << "the call the server made meanwhile is ended there";
}

// Here the server's answer is in and the room is still connecting. The fake room marks itself
// connected when released, even after a disconnect, so the resumed start has to leave it again and
// must not switch the microphone on.
TEST(CallControllerCaller, AHangUpWhileJoiningTheRoomLeavesNoLiveMicrophone) {
    ControllerRig rig;
    rig.serveCreate(QStringLiteral("c1"));
    rig.rooms.script->holdConnect = true;
    rig.startCall();
    EXPECT_EQ(rig.controller->state(), CallState::connecting);
    test::awaitTask(rig.controller->hangUpCall());
    rig.rooms.script->releaseConnect();
    rig.settle();
    EXPECT_TRUE(rig.pending->done());
    EXPECT_FALSE(rig.session->roomConnected());
    EXPECT_EQ(rig.rooms.script->liveMicrophones, 0);
    EXPECT_FALSE(rig.sentTypes().contains(QStringLiteral("invite"))) << "no invite for a call that was hung up";
}

// Buttons pressed before the room is joined are remembered and applied on joining. A video call
// would otherwise start with both devices live; here both stay off until the microphone is
// switched on during the ringing, which then reaches the room directly.
TEST(CallControllerCaller, TheMicrophoneAndCameraFollowTheButtonsPressedWhileJoining) {
    ControllerRig rig;
    rig.serveCreate(QStringLiteral("c1"));
    rig.rooms.script->holdConnect = true;
    rig.startCall(kDirect, CallKind::video);
    test::awaitTask(rig.controller->setMicrophone(false));
    test::awaitTask(rig.controller->setCamera(false));
    rig.rooms.script->releaseConnect();
    rig.settle();
    EXPECT_EQ(rig.controller->state(), CallState::ringing);
    EXPECT_FALSE(rig.session->microphoneLive());
    EXPECT_FALSE(rig.session->cameraLive());
    test::awaitTask(rig.controller->setMicrophone(true));
    EXPECT_TRUE(rig.session->microphoneLive());
}

// Each case begins in an active call with bob in the room, then raises its events in order. A
// disconnect without a reason counts as a failure, just like a lost connection.
TEST(CallControllerCaller, RoomEventsMoveTheCallAsTheRoomTellsThem) {
    struct Case {
        // `reason` goes along with the events, while `state` and `reason2` are the controller's
        // expected state and end reason afterwards; no `reason2` means the call goes on.
        std::vector<RoomEvent::Kind> events;
        std::optional<RoomDisconnectReason> reason;
        bool participantsLeave;
        CallState state;
        std::optional<CallEndReason> reason2;
    };
    using K = RoomEvent::Kind;
    using R = RoomDisconnectReason;
    const Case cases[] = {
        {{K::reconnecting}, std::nullopt, false, CallState::reconnecting, std::nullopt},
        {{K::reconnecting, K::reconnected}, std::nullopt, false, CallState::active, std::nullopt},
        {{K::disconnected}, R::participantRemoved, false, CallState::ended, CallEndReason::removed},
        {{K::disconnected}, R::roomDeleted, false, CallState::ended, CallEndReason::remoteEnded},
        {{K::disconnected}, R::connectionLost, false, CallState::ended, CallEndReason::failed},
        {{K::disconnected}, std::nullopt, false, CallState::ended, CallEndReason::failed},
        {{K::participantDisconnected}, std::nullopt, true, CallState::ended, CallEndReason::remoteEnded},
        {{K::reconnecting, K::participantDisconnected}, std::nullopt, true, CallState::reconnecting, std::nullopt},
    };
    for (const Case& c : cases) {
        ControllerRig rig;
        rig.serveCreate(QStringLiteral("c1"));
        rig.startCall();
        rig.remoteJoins();
        rig.settle();
        for (K kind : c.events) {
            // The room has to be empty before the event is raised. During a reconnect even an
            // empty room does not end the call, as the last case shows.
            if (c.participantsLeave && kind == K::participantDisconnected) rig.rooms.script->remotes.clear();
            rig.rooms.raise(kind, c.reason);
        }
        rig.settle();
        EXPECT_EQ(rig.controller->state(), c.state) << int(c.events.back());
        EXPECT_EQ(rig.controller->endReason(), c.reason2) << int(c.events.back());
    }
}

// In an active call a lost connection ends it as failed. While ringing it changes nothing, and the
// ring timer still ends the call as missed after its 45 seconds.
TEST(CallControllerCaller, ADisconnectWhileRingingIsLeftToTheRingTimer) {
    ControllerRig rig;
    rig.serveCreate(QStringLiteral("c1"));
    rig.startCall();
    rig.rooms.raise(RoomEvent::Kind::disconnected, RoomDisconnectReason::connectionLost);
    rig.settle();
    EXPECT_EQ(rig.controller->state(), CallState::ringing);
    rig.time.advance(45000);
    rig.settle();
    EXPECT_EQ(rig.controller->endReason(), CallEndReason::missed);
}

// A mute counts as an outside one when it arrives while the controller has the microphone on. The
// first event turns it off, so the second finds nothing to announce.
TEST(CallControllerCaller, AnOutsideMuteIsAnnouncedOnceAndAnOwnMuteNever) {
    ControllerRig rig;
    rig.serveCreate(QStringLiteral("c1"));
    rig.startCall();
    rig.remoteJoins();
    rig.settle();
    rig.rooms.raise(RoomEvent::Kind::trackMuted, std::nullopt, true);
    rig.rooms.raise(RoomEvent::Kind::trackMuted, std::nullopt, true);
    rig.settle();
    EXPECT_EQ(rig.notices, QList<CallNotice>{CallNotice::mutedByAdmin});
    EXPECT_FALSE(rig.controller->microphoneOn());
    test::awaitTask(rig.controller->setMicrophone(true));
    test::awaitTask(rig.controller->setMicrophone(false));
    // The room reports an own mute with the same event, but setMicrophone(false) has already
    // turned the button off by then, so the number of notices stays at one.
    rig.rooms.raise(RoomEvent::Kind::trackMuted, std::nullopt, true);
    rig.settle();
    EXPECT_EQ(rig.notices.size(), 1);
}

// The call is placed as audio, and the remote side joining with `true` moves the screen from voice
// to video. The list holds three entries although the call passes through more states, so an
// unchanged mode is not reported again.
TEST(CallControllerCaller, TheScreenModeFollowsStateAndCameras) {
    ControllerRig rig;
    rig.serveCreate(QStringLiteral("c1"));
    rig.startCall();
    rig.remoteJoins(true);
    rig.settle();
    EXPECT_EQ(rig.controller->screenMode(), CallScreenMode::video);
    test::awaitTask(rig.controller->hangUpCall());
    EXPECT_EQ(rig.screen->modes,
              (QList<CallScreenMode>{CallScreenMode::voice, CallScreenMode::video, CallScreenMode::normal}));
}

// An invite is only a hint: the controller fetches the record and rings if that agrees. Each
// refused case breaks one condition, such as the sender being the creator, the conversation
// matching, alice being a member or the call still being open.
TEST(CallControllerCallee, AnInviteRingsOnlyForACallOfItsCreatorInItsConversation) {
    struct Case {
        const char* name;
        const char* sender;
        CallJson record;
        bool rings;
    };
    CallJson ended = bobsCall();
    // Differs from the first case in this flag alone.
    ended["ended"] = true;
    const Case cases[] = {
        {"the creator's call", "bob", bobsCall(), true},
        {"another member's invite", "carol",
         test::callJson("c1", kDirect, "bob",
                        {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol")}),
         false},
        {"a call of another conversation", "bob",
         test::callJson("c1", "dm:bob:carol", "bob", {QStringLiteral("alice"), QStringLiteral("bob")}), false},
        {"a call without me", "bob",
         test::callJson("c1", kDirect, "bob", {QStringLiteral("bob"), QStringLiteral("carol")}), false},
        {"an ended call", "bob", ended, false},
        {"my own invite", "alice",
         test::callJson("c1", kDirect, "alice", {QStringLiteral("alice"), QStringLiteral("bob")}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        serveIncoming(rig, QStringLiteral("c1"), c.record);
        test::awaitTask(rig.controller->handleCallSignal(signal("invite", "c1", kDirect, CallKind::audio),
                                                         QString::fromLatin1(c.sender)));
        EXPECT_EQ(rig.controller->state(), c.rings ? CallState::ringing : CallState::idle);
        EXPECT_EQ(rig.controller->pendingInvite().has_value(), c.rings);
    }
    // Nothing is routed here, so the lookup gets the 404 that ScriptedHttp gives for unknown
    // paths.
    ControllerRig unknown;
    test::awaitTask(unknown.controller->handleCallSignal(signal("invite"), QStringLiteral("bob")));
    EXPECT_EQ(unknown.controller->state(), CallState::idle) << "a 404 drops the invite silently";
}

// The call id tells a repeat from a second call. A repeated invite for c1 gets no reply, while c7
// is answered busy to its sender. No record of c7 is served, so the busy reply does not depend on
// looking the call up.
TEST(CallControllerCallee, ASecondInviteIsAnsweredBusyAndTheFirstKeepsRinging) {
    ControllerRig rig;
    ringFromBob(rig);
    test::awaitTask(
        rig.controller->handleCallSignal(signal("invite", "c1", kDirect, CallKind::audio), QStringLiteral("bob")));
    EXPECT_TRUE(rig.sent.isEmpty()) << "a repeated invite for the call in hand";
    test::awaitTask(rig.controller->handleCallSignal(
        signal("invite", "c7", QStringLiteral("dm:alice:carol"), CallKind::video), QStringLiteral("carol")));
    ASSERT_EQ(rig.sent.size(), 1);
    EXPECT_EQ(rig.sent[0].first, signal("busy", "c7", QStringLiteral("dm:alice:carol")));
    EXPECT_EQ(rig.sent[0].second, QStringList{QStringLiteral("carol")});
    EXPECT_EQ(rig.controller->state(), CallState::ringing);
    EXPECT_EQ(rig.controller->currentCall()->callId, QStringLiteral("c1"));
}

// The cancel from carol names the right call but not its creator, so it is ignored. Bob's cancel
// and the ring timer both end the call as missed.
TEST(CallControllerCallee, OnlyTheCreatorsCancelOrTheRingTimerStopsTheRinging) {
    ControllerRig rig;
    ringFromBob(rig);
    test::awaitTask(rig.controller->handleCallSignal(signal("cancel"), QStringLiteral("carol")));
    EXPECT_EQ(rig.controller->state(), CallState::ringing);
    test::awaitTask(rig.controller->handleCallSignal(signal("cancel"), QStringLiteral("bob")));
    EXPECT_EQ(rig.controller->endReason(), CallEndReason::missed);

    // The callee has a ring limit of 45 seconds too, so a lost cancel does not leave the device
    // ringing.
    ControllerRig late;
    ringFromBob(late);
    late.time.advance(45000);
    late.settle();
    EXPECT_EQ(late.controller->endReason(), CallEndReason::missed);
    EXPECT_TRUE(late.sent.isEmpty()) << "the callee sends no cancel";
}

// Covers the callee's three ways to answer. Accepting goes to active through a single join
// request; declining and handing over each send one signal and end the call on this side.
TEST(CallControllerCallee, AcceptingJoinsTheRoomAndDecliningTellsTheCreator) {
    ControllerRig rig;
    // The invite says audio and the record says video, so the live camera below shows that the
    // record decides the kind.
    ringFromBob(rig, "c1", "video");
    test::awaitTask(rig.controller->acceptCall());
    EXPECT_EQ(rig.controller->state(), CallState::active);
    EXPECT_TRUE(rig.session->microphoneLive());
    EXPECT_TRUE(rig.session->cameraLive());
    EXPECT_EQ(rig.http.requestsTo("POST", QStringLiteral("/calls/v1/calls/c1/join")).size(), 1);

    ControllerRig declining;
    ringFromBob(declining);
    test::awaitTask(declining.controller->declineCall());
    EXPECT_EQ(declining.controller->endReason(), CallEndReason::declined);
    ASSERT_EQ(declining.sent.size(), 1);
    EXPECT_EQ(declining.sent[0].first, signal("decline"));
    EXPECT_EQ(declining.sent[0].second, QStringList{QStringLiteral("bob")});
    EXPECT_EQ(declining.serverEnds(QStringLiteral("c1")), 1);

    // The signal secretary is the one that makes the caller's side start the receptionist, even
    // without settings.
    ControllerRig handing;
    ringFromBob(handing);
    test::awaitTask(handing.controller->handOverToSecretary());
    EXPECT_EQ(handing.controller->endReason(), CallEndReason::secretary);
    EXPECT_EQ(handing.sentTypes(), QStringList{QStringLiteral("secretary")});
}

// The joining is broken off by a local hang-up, not by a cancel signal. The ticket that arrives
// afterwards must not lead to a room.
TEST(CallControllerCallee, ACancelWhileJoiningLeavesTheRoomUnjoined) {
    ControllerRig rig;
    ringFromBob(rig);
    rig.http.hold(QStringLiteral("/calls/v1/calls/c1/join"));
    // The accept is watched instead of awaited, because it cannot finish until the held join is
    // released.
    test::Watched<void> accepting(rig.controller->acceptCall());
    rig.settle();
    test::awaitTask(rig.controller->hangUpCall());
    rig.http.release();
    rig.settle();
    EXPECT_TRUE(accepting.done());
    EXPECT_EQ(rig.rooms.script->created, 0);
    EXPECT_EQ(rig.controller->state(), CallState::ended);
    // Unlike a call being placed, this one has its id from the invite, so the hang-up can end it
    // at once. The late join may have entered alice again, hence the second end.
    EXPECT_EQ(rig.serverEnds(QStringLiteral("c1")), 2) << "the hang-up and the late join are both ended";
}

// An attempt names one call on this device, so a hang-up that was meant for an earlier call can be
// told from one for the current call.
TEST(CallControllerLifetime, AHangUpOfAnotherCallNeverEndsTheCurrentOne) {
    ControllerRig rig;
    rig.serveCreate(QStringLiteral("c1"));
    rig.startCall();
    const CallController::CallAttempt first = rig.controller->attempt();
    test::awaitTask(rig.controller->hangUpCall(first));
    ASSERT_EQ(rig.controller->state(), CallState::ended);

    rig.serveCreate(QStringLiteral("c2"));
    const CallController::CallAttempt before = rig.controller->attempt();
    // A QCoro task runs at once up to its first wait, so the new attempt can be read on the next
    // line, before anything has settled.
    test::Watched<void> second(rig.controller->startCall(QStringLiteral("dm:alice:bob"), CallKind::audio));
    const CallController::CallAttempt placed = rig.controller->attempt();
    EXPECT_NE(placed, before) << "the attempt is known before the first wait";
    rig.settle();
    ASSERT_EQ(rig.controller->state(), CallState::ringing);
    test::awaitTask(rig.controller->hangUpCall(first));
    EXPECT_EQ(rig.controller->state(), CallState::ringing) << "the first call's hang-up is stale";

    // The refused start must leave the attempt alone; otherwise `placed` would go stale and the
    // hang-up below would no longer end the ringing call.
    test::Watched<void> refused(rig.controller->startCall(QStringLiteral("dm:alice:bob"), CallKind::audio));
    EXPECT_EQ(rig.controller->attempt(), placed) << "a refused start takes no attempt";
    rig.settle();
    EXPECT_TRUE(refused.failed());
    test::awaitTask(rig.controller->hangUpCall(placed));
    EXPECT_EQ(rig.controller->state(), CallState::ended);
}

// dispose() is not awaited: leaving the room and ending the call on the server finish during
// settle(). Afterwards the stream of states is closed, the screen is back to normal and no timer
// is left to fire into the disposed controller.
TEST(CallControllerLifetime, DisposingMidCallLeavesTheRoomAndEndsTheCallOnTheServer) {
    ControllerRig rig;
    rig.serveCreate(QStringLiteral("c1"));
    rig.startCall();
    rig.remoteJoins();
    rig.settle();
    ASSERT_TRUE(rig.session->roomConnected());
    rig.controller->dispose();
    rig.settle();
    EXPECT_FALSE(rig.session->roomConnected());
    EXPECT_EQ(rig.serverEnds(QStringLiteral("c1")), 1);
    EXPECT_TRUE(rig.controller->states().isClosed());
    EXPECT_EQ(rig.screen->modes.back(), CallScreenMode::normal);
    EXPECT_EQ(rig.time.pendingTimers(), 0);
}

// The dnd mode puts the call straight into the receptionist's hands. Hanging up stops the run
// once, which lets the fake's waiting run finish, and the end reason stays secretary instead of
// becoming hangUp.
TEST(CallControllerLifetime, HangingUpDuringTheReceptionistStopsItsRun) {
    ControllerRig rig;
    rig.serveCreate(QStringLiteral("c1"), CallJson::parse(R"({"modes":["dnd"]})"));
    rig.startCall();
    ASSERT_EQ(rig.controller->state(), CallState::secretary);
    test::awaitTask(rig.controller->hangUpCall());
    rig.settle();
    EXPECT_EQ(rig.secretary->stops, 1);
    EXPECT_EQ(rig.controller->state(), CallState::ended);
    EXPECT_EQ(rig.controller->endReason(), CallEndReason::secretary);
}

}  // namespace
}  // namespace orvel::calls
