#pragma once

// Two real LiveKit clients and the test media server in a network namespace (netns-run.sh): the
// server listens on 127.0.0.2, which libwebrtc gathers candidates on; a TLS front on 127.0.0.1
// under the test root makes its address a wss one. The
// devices are synthesized: a tone or silence as the microphone, a recorder as the speaker and a
// plain colour as the camera.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "calls/room/CallMediaDevices.h"
#include "support/BuildPaths.h"
#include "support/FakeTime.h"
#include "support/MediaServer.h"
#include "support/TestBackendCerts.h"
#include "support/TlsFront.h"

namespace orvel::calls::livekit_rig {

inline bool underCi() { return qEnvironmentVariable("CI") == QLatin1String("true"); }

inline QString namespaceRunner() { return orvel::test::besideTestProgram(ORVEL_NETNS_RUNNER); }

// Whether a device other than loopback carries 127.0.0.2, as in the namespace of netns-run.sh.
inline bool insideOwnNetwork() {
    if (qEnvironmentVariable("ORVEL_CALLS_NETNS") == QLatin1String("1")) return true;
    const QHostAddress host(QStringLiteral("127.0.0.2"));
    for (const QNetworkInterface& device : QNetworkInterface::allInterfaces()) {
        if (device.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
        for (const QNetworkAddressEntry& entry : device.addressEntries())
            if (entry.ip() == host) return true;
    }
    return false;
}

// What the room tests need of the machine beyond the media server's own needs; empty when all is there.
inline QString missingForRooms() {
    if (!QFile::exists(orvel::test::besideTestProgram("liblivekit_ffi.so")))
        return QStringLiteral("the LiveKit library");
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) return QStringLiteral("unshare");
    return {};
}

// Runs the current test again in a network namespace of its own and checks that it passed there.
inline void runInOwnNetwork() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVEL_CALLS_NETNS"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(namespaceRunner(),
                {QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name())),
                 QStringLiteral("--gtest_brief=1")});
    EXPECT_TRUE(child.waitForStarted(10'000)) << "the namespace runner did not start";
    EXPECT_TRUE(child.waitForFinished(280'000)) << "the test did not end in its namespace";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "the test failed in its own network namespace (output above)";
}

// Outside such a namespace: runs the test in one and returns. Missing parts skip it, and fail it under CI.
#define ORVEL_IN_OWN_NETWORK()                                                            \
    do {                                                                                  \
        if (!::orvel::calls::livekit_rig::insideOwnNetwork()) {                           \
            const QString missing = ::orvel::calls::livekit_rig::missingForRooms();       \
            if (!missing.isEmpty() && ::orvel::calls::livekit_rig::underCi()) {           \
                FAIL() << "missing: " << missing.toStdString();                           \
            }                                                                             \
            if (!missing.isEmpty()) GTEST_SKIP() << "missing: " << missing.toStdString(); \
            ::orvel::calls::livekit_rig::runInOwnNetwork();                               \
            return;                                                                       \
        }                                                                                 \
    } while (false)

// The test media server with a TLS front on 127.0.0.1 under the test root, whose address is the
// wss one a ticket names; LiveKit's library trusts the root through SSL_CERT_FILE.
class MediaServerRig {
public:
    MediaServerRig() {
        QFile pem(certs_.filePath(QStringLiteral("root.pem")));
        pem.open(QIODevice::WriteOnly);
        pem.write(orvel::test::TestCertificates::shared().rootPem.toUtf8());
        pem.close();
        qputenv("SSL_CERT_FILE", QFile::encodeName(pem.fileName()));
        if (!server_.problem().isEmpty()) return;
        front_ =
            std::make_unique<orvel::test::TlsFront>(orvel::test::TestCertificates::shared().leaf, QUrl(server_.url()));
        if (!front_->listen()) throw std::runtime_error("the TLS front did not listen");
    }

    orvel::test::MediaServer& server() { return server_; }
    QString wssUrl() const { return front_ ? front_->wssUrl() : QString(); }
    QString token(const QString& room, const QString& identity) const { return server_.token(room, identity); }
    // The server goes as a crash takes it: its port, and the front's, refuse from then on.
    void kill() {
        if (front_) front_->close();
        server_.kill();
    }

private:
    QTemporaryDir certs_;
    orvel::test::MediaServer server_;
    std::unique_ptr<orvel::test::TlsFront> front_;
};

// The power of `hz` in the samples relative to their whole power (Goertzel), 0 for silence.
inline double toneShare(const std::vector<std::int16_t>& pcm, std::size_t from, std::size_t count, double hz) {
    if (from + count > pcm.size() || count == 0) return 0;
    const double w = 2 * M_PI * hz / kCallSampleRate;
    const double c = 2 * std::cos(w);
    double s1 = 0, s2 = 0, energy = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        const double x = pcm[i];
        energy += x * x;
        const double s = x + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    if (energy < 1) return 0;
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2 * power / (double(count) * energy);
}

inline double rms(const std::vector<std::int16_t>& pcm, std::size_t from, std::size_t count) {
    if (from + count > pcm.size() || count == 0) return 0;
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i) sum += double(pcm[i]) * pcm[i];
    return std::sqrt(sum / double(count));
}

// Synthesized devices: the microphone plays a 440 Hz tone or silence (by the wall clock), the
// speaker records what it is given with the time it came, the camera shows one colour.
class SynthDevices final : public CallMediaDevices {
public:
    struct Heard {
        std::vector<std::int16_t> pcm;
        std::vector<std::pair<std::size_t, qint64>> arrivals;  // sample index, clock ms
    };

    explicit SynthDevices(QColor colour = Qt::red) : colour_(colour) { clock_.start(); }

    std::unique_ptr<CallAudioInput> openMicrophone(std::function<void(const std::int16_t*, int)> samples) override {
        return std::make_unique<Tone>(std::move(samples), tone_);
    }
    std::unique_ptr<CallAudioOutput> openSpeaker() override { return std::make_unique<Recorder>(heard_, clock_); }
    std::unique_ptr<CallVideoInput> openCamera(bool, QSize size, int maxFps,
                                               std::function<void(const QImage&)> frames) override {
        return std::make_unique<Pattern>(colour_, size, maxFps, std::move(frames));
    }

    const Heard& heard() const { return *heard_; }
    const QElapsedTimer& clock() const { return clock_; }
    // The microphone plays silence while the tone is off; `toneOnAtMs` is when it last went on.
    void setTone(bool on) {
        *tone_ = on;
        if (on) toneOnAtMs_ = clock_.elapsed();
    }
    qint64 toneOnAtMs() const { return toneOnAtMs_; }

private:
    class Tone final : public CallAudioInput {
    public:
        Tone(std::function<void(const std::int16_t*, int)> out, std::shared_ptr<const bool> on)
            : out_(std::move(out)), on_(std::move(on)) {
            clock_.start();
            timer_.setTimerType(Qt::PreciseTimer);
            QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
            timer_.start(10);
        }

    private:
        void tick() {
            const qint64 due = clock_.nsecsElapsed() * kCallSampleRate / 1'000'000'000;
            std::vector<std::int16_t> chunk;
            for (; sent_ < due; ++sent_)
                chunk.push_back(*on_ ? std::int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(sent_) / kCallSampleRate))
                                     : 0);
            if (!chunk.empty()) out_(chunk.data(), int(chunk.size()));
        }
        std::function<void(const std::int16_t*, int)> out_;
        std::shared_ptr<const bool> on_;
        QElapsedTimer clock_;
        QTimer timer_;
        qint64 sent_ = 0;
    };
    class Recorder final : public CallAudioOutput {
    public:
        Recorder(std::shared_ptr<Heard> heard, const QElapsedTimer& clock) : heard_(std::move(heard)), clock_(clock) {}
        void write(const std::int16_t* samples, int count) override {
            heard_->arrivals.emplace_back(heard_->pcm.size(), clock_.elapsed());
            heard_->pcm.insert(heard_->pcm.end(), samples, samples + count);
        }

    private:
        std::shared_ptr<Heard> heard_;
        const QElapsedTimer& clock_;
    };
    class Pattern final : public CallVideoInput {
    public:
        Pattern(QColor colour, QSize size, int fps, std::function<void(const QImage&)> out)
            : image_(size, QImage::Format_RGBA8888), out_(std::move(out)) {
            image_.fill(colour);
            QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { out_(image_); });
            timer_.start(1000 / std::max(1, fps));
        }

    private:
        QImage image_;
        std::function<void(const QImage&)> out_;
        QTimer timer_;
    };

    QColor colour_;
    QElapsedTimer clock_;
    std::shared_ptr<Heard> heard_ = std::make_shared<Heard>();
    std::shared_ptr<bool> tone_ = std::make_shared<bool>(true);
    qint64 toneOnAtMs_ = 0;
};

}  // namespace orvel::calls::livekit_rig
