// Random orders of user actions, signals, room events and time: whatever happens, no room stays
// joined and no microphone stays live outside the states of a call in progress.

#include <gtest/gtest.h>

#include <random>

#include "calls/ControllerRig.h"

namespace orvel::calls {
namespace {

using test::CallJson;
using test::ControllerRig;
using test::ScriptedHttp;

const QString kPropertyDirect = QStringLiteral("dm:alice:bob");

// Makes both directions possible in one run: c1 is the call alice places, c9 the one bob rings her
// with. With `receptionist`, bob's settings name no_answer after 20 seconds and busy, so the
// random steps can also reach the secretary state.
void serveEverything(ControllerRig& rig, bool receptionist) {
    rig.serveCreate(QStringLiteral("c1"),
                    receptionist ? std::optional(CallJson::parse(R"({"modes":["no_answer","busy"],"after_sec":20})"))
                                 : std::nullopt);
    const CallJson incoming = test::callJson(QStringLiteral("c9"), kPropertyDirect, QStringLiteral("bob"),
                                             {QStringLiteral("alice"), QStringLiteral("bob")});
    rig.http.route("GET", QStringLiteral("/calls/v1/calls/c9"), ScriptedHttp::Answer::json(200, incoming));
    rig.http.route("POST", QStringLiteral("/calls/v1/calls/c9/join"),
                   ScriptedHttp::Answer::json(200, test::ticketJson(incoming, QStringLiteral("alice"))));
    rig.http.route("POST", QStringLiteral("/calls/v1/calls/c9/end"),
                   ScriptedHttp::Answer::json(200, CallJson::object()));
}

// Only an invite carries a kind; the other signals leave it empty.
CallSignal bobSays(const char* type, const char* callId) {
    return CallSignal{QString::fromLatin1(type), QString::fromLatin1(callId), kPropertyDirect,
                      QLatin1String(type) == QLatin1String("invite") ? std::optional(CallKind::audio) : std::nullopt};
}

// Runs 150 seeds of 40 steps, 6000 checked steps in all. After each step the room, the microphones
// and the timers are compared with the controller's state, whatever order led there.
TEST(CallControllerProperty, NoRoomOrMicrophoneOutlivesTheCall) {
    constexpr int kSeeds = 150;
    constexpr int kSteps = 40;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        // The standard fixes the numbers mt19937 gives for a seed, and a plain remainder keeps
        // them the same everywhere, so the seed in a failure's trace replays its steps. pick(n)
        // gives 0 to n - 1.
        std::mt19937 random(seed);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        ControllerRig rig;
        // Even seeds have a receptionist in bob's settings, odd ones have none.
        serveEverything(rig, seed % 2 == 0);
        // Tasks are kept instead of awaited, since a step may leave one waiting at a held answer
        // or connect. Declared after the rig, they are destroyed before the controller they run
        // in.
        std::vector<std::unique_ptr<test::Watched<void>>> running;
        QStringList steps;
        bool createHeld = false;
        for (int step = 0; step < kSteps; ++step) {
            const int action = pick(20);
            steps << QString::number(action);
            CallController& c = *rig.controller;
            auto run = [&](QCoro::Task<> task) {
                running.push_back(std::make_unique<test::Watched<void>>(std::move(task)));
            };
            switch (action) {
                case 0:
                    run(c.startCall(kPropertyDirect, pick(2) ? CallKind::video : CallKind::audio));
                    break;
                case 1:
                    rig.remoteJoins(pick(2) == 1);
                    break;
                case 2:
                    // The list is emptied before the event, so whoever asks the room on hearing it
                    // finds nobody there.
                    rig.rooms.script->remotes.clear();
                    rig.rooms.raise(RoomEvent::Kind::participantDisconnected);
                    break;
                case 3:
                    run(c.hangUpCall());
                    break;
                case 4:
                    run(c.handleCallSignal(bobSays("invite", "c9"), QStringLiteral("bob")));
                    break;
                case 5:
                    run(c.acceptCall());
                    break;
                case 6:
                    run(c.declineCall());
                    break;
                case 7:
                    run(c.handleCallSignal(bobSays("cancel", "c9"), QStringLiteral("bob")));
                    break;
                case 8:
                    rig.time.advance(10000);
                    break;
                case 9:
                    // Passes the 45 seconds of ringing in a single step, while two steps of action
                    // 8 reach the 20 seconds of the receptionist's setting.
                    rig.time.advance(46000);
                    break;
                case 10:
                    run(c.setMicrophone(pick(2) == 1));
                    break;
                case 11:
                    run(c.setCamera(pick(2) == 1));
                    break;
                case 12:
                    rig.rooms.raise(RoomEvent::Kind::disconnected, RoomDisconnectReason(pick(5)));
                    break;
                case 13:
                    rig.rooms.raise(RoomEvent::Kind::reconnecting);
                    break;
                case 14:
                    rig.rooms.raise(RoomEvent::Kind::reconnected);
                    break;
                case 15:
                    rig.rooms.raise(RoomEvent::Kind::trackMuted, std::nullopt, true);
                    break;
                case 16:
                    // Alternates between holding and releasing. One path is held at a time, either
                    // the creation of a call or the join of c9, so other steps can fall between a
                    // request and its answer.
                    if (createHeld)
                        rig.http.release();
                    else
                        rig.http.hold(pick(2) ? QStringLiteral("/calls/v1/calls")
                                              : QStringLiteral("/calls/v1/calls/c9/join"));
                    createHeld = !createHeld;
                    break;
                case 17:
                    rig.rooms.script->holdConnect = !rig.rooms.script->holdConnect;
                    // Switching the hold off also frees the connects already waiting; the flag
                    // alone would affect later ones only.
                    if (!rig.rooms.script->holdConnect) rig.rooms.script->releaseConnect();
                    break;
                case 18:
                    run(c.handleCallSignal(bobSays(pick(2) ? "decline" : "busy", "c1"), QStringLiteral("bob")));
                    break;
                case 19:
                    rig.secretary->finish();
                    break;
            }
            rig.settle();
            const CallState state = c.state();
            const std::string trace = "seed " + std::to_string(seed) + ", steps " + steps.join(',').toStdString() +
                                      ", state " + callStateName(state).toStdString();
            // liveMicrophones counts over the rooms of the whole script, so a room the session has
            // already let go of would still show here.
            if (!isLiveCallState(state)) {
                ASSERT_FALSE(rig.session->roomConnected()) << trace;
                ASSERT_EQ(rig.rooms.script->liveMicrophones, 0) << trace;
            }
            ASSERT_LE(rig.rooms.script->liveMicrophones, 1) << trace;
            // Checked in one direction only: the button may be on while nothing is live yet, for
            // example during joining.
            if (rig.session->microphoneLive()) {
                ASSERT_TRUE(c.microphoneOn()) << trace;
            }
            // Ringing is the one state that may have a timer running; a timer left over elsewhere
            // could fire into a later call.
            if (state != CallState::ringing) {
                ASSERT_EQ(rig.time.pendingTimers(), 0) << trace;
            }
        }
        // Lets go of what is still held, so that waiting tasks can run on before they and the rig
        // are destroyed.
        rig.http.release();
        rig.rooms.script->releaseConnect();
        rig.secretary->finish();
        rig.settle();
    }
}

}  // namespace
}  // namespace orvel::calls
