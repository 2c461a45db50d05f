// Two media sessions with LiveKit's client library in a room of the test media server, in a network
// namespace of the program's own (it starts itself again inside one). Figures: the time to join a
// room (connect and publish the microphone), the delay from a tone's start at one side's
// microphone to its arrival at the other side's speaker, and the CPU of one side of an idle voice
// call, as a share of one core.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QGuiApplication>
#include <vector>

#include "calls/LiveKitRig.h"
#include "calls/room/LiveKitCallRoom.h"
#include "calls/session/CallSession.h"
#include "support/AwaitTask.h"
#include "support/CpuTimer.h"

using namespace orvel;
using namespace orvel::calls;
using livekit_rig::MediaServerRig;
using livekit_rig::SynthDevices;

namespace {

struct Side {
    explicit Side(QString name) : identity(std::move(name)), session(liveKitCallRoomFactory(devices)) {}
    CallTicket ticket(MediaServerRig& server, const QString& room) const {
        CallTicket t;
        t.call.callId = room;
        t.livekitUrl = server.wssUrl();
        t.token = server.token(room, identity);
        return t;
    }
    void join(MediaServerRig& server, const QString& room) {
        test::awaitTask(session.connectCallSession(ticket(server, room), false), 30'000);
    }
    QString identity;
    std::shared_ptr<SynthDevices> devices = std::make_shared<SynthDevices>();
    CallSession session;
};

MediaServerRig& server() {
    static MediaServerRig* rig = [] {
        auto* made = new MediaServerRig;
        if (!made->server().problem().isEmpty()) {
            std::fprintf(stderr, "calls_room_bench: %s\n", qPrintable(made->server().problem()));
            std::exit(1);
        }
        return made;
    }();
    return *rig;
}

int roomCount = 0;
QString nextRoom() { return QStringLiteral("bench-%1").arg(++roomCount); }

// Two sides that join a room of their own, `a` first, and wait until each sees the other.
struct Meeting {
    // `tones`: whether the microphones play their tone from the start.
    explicit Meeting(bool tones) {
        a.devices->setTone(tones);
        b.devices->setTone(tones);
        const QString room = nextRoom();
        a.join(server(), room);
        QElapsedTimer clock;
        clock.start();
        b.join(server(), room);
        met = test::spinUntil(
            [&] { return a.session.currentParticipants().size() == 1 && b.session.currentParticipants().size() == 1; },
            10'000);
        secondJoinSeconds = double(clock.nsecsElapsed()) / 1e9;
    }
    void leave() {
        test::awaitTask(a.session.closeCallSession());
        test::awaitTask(b.session.closeCallSession());
    }

    Side a{QStringLiteral("a")};
    Side b{QStringLiteral("b")};
    bool met = false;
    // From the second side's join until each saw the other.
    double secondJoinSeconds = 0;
};

qint64 processCpuUs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000 + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

void BM_JoinRoom(benchmark::State& state) {
    for (auto _ : state) {
        Meeting meeting(true);
        state.SetIterationTime(meeting.secondJoinSeconds);
        if (!meeting.met || !meeting.b.session.microphoneLive()) state.SkipWithError("the second side did not join");
        meeting.leave();
    }
}
BENCHMARK(BM_JoinRoom)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ToneMouthToEar(benchmark::State& state) {
    Meeting meeting(false);
    if (!meeting.met) {
        state.SkipWithError("the two did not meet");
        return;
    }
    const auto& heard = meeting.b.devices->heard();
    constexpr std::size_t window = kCallSampleRate / 100;
    for (auto _ : state) {
        // Silence flows first, so the tone's start is the only change.
        test::spinUntil([] { return false; }, 1500);
        const std::size_t from = heard.pcm.size();
        meeting.a.devices->setTone(true);
        const qint64 onMs = meeting.b.devices->clock().elapsed();
        qint64 arrivedMs = -1;
        test::spinUntil(
            [&] {
                for (const auto& [index, ms] : heard.arrivals) {
                    if (index < from || ms < onMs) continue;
                    if (livekit_rig::rms(heard.pcm, index, window) > 300 &&
                        livekit_rig::toneShare(heard.pcm, index, window, 440) > 0.3) {
                        arrivedMs = ms;
                        return true;
                    }
                }
                return false;
            },
            5'000);
        meeting.a.devices->setTone(false);
        if (arrivedMs < 0) {
            state.SkipWithError("the tone did not arrive");
            break;
        }
        state.SetIterationTime(double(arrivedMs - onMs) / 1000.0);
    }
    meeting.leave();
}
BENCHMARK(BM_ToneMouthToEar)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_IdleVoiceCallCpu(benchmark::State& state) {
    Meeting meeting(false);
    if (!meeting.met) {
        state.SkipWithError("the two did not meet");
        return;
    }
    test::spinUntil([] { return false; }, 2000);
    double share = 0, ownShare = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const qint64 cpu = processCpuUs();
        test::ThreadCpuTimer own;
        test::spinUntil([] { return false; }, 10'000);
        // Two sides of the call run in this process.
        const double wallUs = double(wall.nsecsElapsed() / 1000);
        share = double(processCpuUs() - cpu) / wallUs / 2;
        ownShare = double(own.elapsed()) * 1000 / wallUs / 2;
    }
    state.counters["core_percent_per_side"] = share * 100;
    // What of it the application's thread spent (room events, frames in and out, the synthesized devices).
    state.counters["app_thread_percent_per_side"] = ownShare * 100;
    meeting.leave();
}
BENCHMARK(BM_IdleVoiceCallCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (!livekit_rig::insideOwnNetwork()) {
        const QString missing = livekit_rig::missingForRooms();
        if (!missing.isEmpty()) {
            std::fprintf(stderr, "calls_room_bench: missing %s\n", qPrintable(missing));
            return 1;
        }
        // Starts again in a network namespace of its own.
        qputenv("ORVEL_CALLS_NETNS", "1");
        std::vector<QByteArray> args{QFile::encodeName(livekit_rig::namespaceRunner()),
                                     QFile::encodeName(QCoreApplication::applicationFilePath())};
        for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
        std::vector<char*> raw;
        for (QByteArray& a : args) raw.push_back(a.data());
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        std::perror("calls_room_bench: the namespace runner");
        return 1;
    }
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
