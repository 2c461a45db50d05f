// The call media module over Qt Multimedia and a real sound server with a null output: what the
// speaker plays comes back through the output's monitor, which is the default microphone there.

#include <gtest/gtest.h>

#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <cmath>
#include <vector>

#include "calls/LiveKitRig.h"
#include "calls/room/CallMediaDevices.h"
#include "support/FakeTime.h"
#include "support/SoundServer.h"

namespace orvel::calls {
namespace {

// pactl's answer on the sound server PULSE_SERVER names; empty when it failed.
QString pactl(const QStringList& arguments) {
    QProcess run;
    run.start(QStringLiteral("pactl"), arguments);
    if (!run.waitForFinished(10'000) || run.exitCode() != 0) return {};
    const QString out = QString::fromLocal8Bit(run.readAllStandardOutput()).trimmed();
    return out.isEmpty() ? QStringLiteral("ok") : out;
}

TEST(CallMediaModule, TheSpeakerPlaysWhatTheMicrophoneHearsBackThroughTheSoundServer) {
    orvel::test::SoundServer sound;
    if (sound.address().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
        if (livekit_rig::underCi()) FAIL() << "no sound server (packages pulseaudio, pulseaudio-utils)";
        GTEST_SKIP() << "no sound server (packages pulseaudio, pulseaudio-utils)";
    }
    // A microphone over the null output's monitor (monitors themselves are no microphones).
    const QString mic = QStringLiteral("orvel_call_mic_%1").arg(QCoreApplication::applicationPid());
    const QString sink = pactl({QStringLiteral("get-default-sink")});
    ASSERT_FALSE(sink.isEmpty()) << "the sound server names no output";
    const QString module = pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                  QStringLiteral("master=%1.monitor").arg(sink), QStringLiteral("source_name=") + mic});
    ASSERT_FALSE(module.isEmpty()) << "no microphone could be made on the sound server";
    const auto unload = qScopeGuard([&] { pactl({QStringLiteral("unload-module"), module}); });
    pactl({QStringLiteral("set-default-source"), mic});

    const std::shared_ptr<CallMediaDevices> devices = systemCallMediaDevices();
    ASSERT_TRUE(devices) << "the call media module did not load";
    std::unique_ptr<CallAudioOutput> speaker = devices->openSpeaker();
    ASSERT_TRUE(speaker) << "no speaker on the sound server";
    std::vector<std::int16_t> heard;
    std::unique_ptr<CallAudioInput> microphone = devices->openMicrophone(
        [&](const std::int16_t* samples, int count) { heard.insert(heard.end(), samples, samples + count); });
    ASSERT_TRUE(microphone) << "no microphone on the sound server";

    // 20 ms of a 440 Hz tone every 20 ms, as a room writes what it receives.
    qint64 written = 0;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] {
        std::vector<std::int16_t> chunk(kCallSampleRate / 50);
        for (auto& s : chunk) {
            s = std::int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(written) / kCallSampleRate));
            ++written;
        }
        speaker->write(chunk.data(), int(chunk.size()));
    });
    feed.start(20);
    const std::size_t window = kCallSampleRate / 10;
    const bool toneBack = orvel::test::spinUntil(
        [&] {
            return heard.size() >= window && livekit_rig::rms(heard, heard.size() - window, window) > 300 &&
                   livekit_rig::toneShare(heard, heard.size() - window, window, 440) > 0.5;
        },
        10'000);
    EXPECT_TRUE(toneBack) << "the tone played did not come back through the microphone (" << heard.size()
                          << " samples heard)";
    feed.stop();
    // Closing the speaker ends the sound: the microphone hears silence again.
    speaker.reset();
    EXPECT_TRUE(orvel::test::spinUntil(
        [&] { return heard.size() >= window && livekit_rig::rms(heard, heard.size() - window, window) < 100; },
        10'000));
}

TEST(CallMediaModule, NoCameraOnThisMachineIsNone) {
    const std::shared_ptr<CallMediaDevices> devices = systemCallMediaDevices();
    ASSERT_TRUE(devices) << "the call media module did not load";
    if (!QFile::exists(QStringLiteral("/dev/video0"))) {
        EXPECT_EQ(devices->openCamera(true, QSize(640, 360), 15, [](const QImage&) {}), nullptr);
    }
}

}  // namespace
}  // namespace orvel::calls
