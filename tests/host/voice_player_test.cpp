/*
 * Plays generated tones through VoicePlayer by way of its method channel, as the app does, with a
 * sound server started for the suite. The fixture joins a player on the messenger's host side to a
 * channel on the app side and counts the playDone calls that come back. Its tests cover playing to
 * the end, pausing and files that cannot play. The last test builds its own player for each case,
 * to see which voice modules a folder may supply. A file that cannot play answers false, while a
 * module that cannot load answers with a failure.
 */
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "VoiceOutput.h"
#include "VoicePlayer.h"
#include "orvel/engine/BinaryMessenger.h"
#include "orvel/engine/MethodChannel.h"
#include "support/BuildPaths.h"
#include "support/ChannelCall.h"
#include "support/FakeTime.h"
#include "support/SoundServer.h"

namespace {

using namespace orvel::engine;
using orvel::host::VoicePlayer;

// Loading Qt Multimedia and reaching the sound server can take long on a loaded machine; these tests
// are about playback, not the player's own start bound, so they give it a minute.
constexpr int kGenerousStartMs = 60000;
using orvel::test::callChannel;

// A mono 16-bit PCM WAV file of a 440 Hz tone.
QByteArray toneWav(int milliseconds) {
    constexpr int rate = 8000;
    // At 8000 samples a second, 1000 ms gives 8000 samples, or 16000 bytes of sound.
    const int samples = rate * milliseconds / 1000;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // WAV numbers are little-endian, while QDataStream writes big-endian by default.
    out.setByteOrder(QDataStream::LittleEndian);
    // writeRawData adds no length prefix, which the stream's own string operators would.
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus the sound,
    // so 16036 for one second.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    // The format chunk: 16 bytes long, PCM, one channel, sample rate, bytes per second, 2 bytes
    // per frame, 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    // The peak of 8000 stays well inside the 16-bit limit of 32767, so the tone never overflows.
    for (int i = 0; i < samples; ++i) out << qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
    return data;
}

EncodableValue playArguments(const QString& path) {
    return EncodableMap{{EncodableValue("path"), EncodableValue(path)},
                        {EncodableValue("from"), EncodableValue(int64_t(0))},
                        {EncodableValue("speed"), EncodableValue(1.0)}};
}

class VoicePlayerTest : public ::testing::Test {
protected:
    // One server for the suite, started before any player reaches it.
    static void SetUpTestSuite() { sound = new orvel::test::SoundServer; }
    static void TearDownTestSuite() {
        delete sound;
        sound = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_FALSE(sound->address().isEmpty()) << "no sound server: install pulseaudio";
        // Counts the player's announcements that a file ended. Every call from the host gets an
        // answer, whatever its method.
        app.setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            if (call.method == QLatin1String("playDone")) ++playDone;
            result->success();
        });
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        // The file is closed, and so flushed, when this function returns; the player then finds
        // all the bytes on disk.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static inline orvel::test::SoundServer* sound = nullptr;
    QTemporaryDir folder;
    EngineMessenger messenger;
    // Declared after the messenger, so it is destroyed before the messenger it talks through. The
    // voice module is looked for beside the test program.
    std::unique_ptr<VoicePlayer> player =
        std::make_unique<VoicePlayer>(messenger.hostSide(), QCoreApplication::applicationDirPath(), kGenerousStartMs);
    MethodChannel app{messenger.appSide(), QString::fromLatin1(VoicePlayer::kChannel)};
    int playDone = 0;
};

TEST_F(VoicePlayerTest, PlaysAOneSecondFileToItsEndAndSaysSo) {
    // The name says m4a but the bytes are WAV, so playback must not depend on the ending.
    const QString path = writeFile(QStringLiteral("play-tone.m4a"), toneWav(1000));
    const auto started = callChannel(app, QStringLiteral("play"), playArguments(path));
    ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
    ASSERT_EQ(started.value, EncodableValue(true));

    const auto position = callChannel(app, QStringLiteral("position"));
    // find gives null for a missing key, so this has to hold before the result is dereferenced.
    ASSERT_NE(position.value.find("playing"), nullptr);
    EXPECT_EQ(*position.value.find("playing"), EncodableValue(true));

    ASSERT_TRUE(orvel::test::spinUntil([this] { return playDone > 0; }, 60000));
    EXPECT_EQ(playDone, 1);
    const auto after = callChannel(app, QStringLiteral("position"));
    EXPECT_EQ(*after.value.find("playing"), EncodableValue(false));
    // Integer division accepts 1000 to 1099 ms; a missing total becomes 0 and fails.
    EXPECT_EQ(after.value.find("total")->asInt().value_or(0) / 100, 10);  // about 1000 ms
}

TEST_F(VoicePlayerTest, PauseStopsTheSoundWithoutSayingItEnded) {
    // Three seconds leave room for the pause to arrive before the tone ends by itself.
    const QString path = writeFile(QStringLiteral("play-long.m4a"), toneWav(3000));
    ASSERT_EQ(callChannel(app, QStringLiteral("play"), playArguments(path)).value, EncodableValue(true));
    callChannel(app, QStringLiteral("pause"));
    const auto position = callChannel(app, QStringLiteral("position"));
    EXPECT_EQ(*position.value.find("playing"), EncodableValue(false));
    EXPECT_EQ(playDone, 0);
}

TEST_F(VoicePlayerTest, FilesThatCannotPlayAnswerFalse) {
    struct Case {
        const char* name;
        QString path;
    };
    QByteArray garbage(4096, '\0');
    // A fixed pattern, the same on each run: the first bytes are 0, 239 and 222.
    for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919) & 0xff);
    const Case cases[] = {
        {"missing file", folder.filePath(QStringLiteral("play-absent.m4a"))},
        {"garbage file", writeFile(QStringLiteral("play-garbage.m4a"), garbage)},
        {"empty path", QString()},
    };
    for (const Case& c : cases) {
        const auto answer = callChannel(app, QStringLiteral("play"), playArguments(c.path));
        // A file that cannot play still gets exactly one answer, so the caller is not left
        // waiting.
        EXPECT_EQ(answer.answers, 1) << c.name;
        EXPECT_EQ(answer.value, EncodableValue(false)) << c.name;
    }
    EXPECT_EQ(playDone, 0);
}

// The voice module is taken from the folder the player is given and from no other place: each case
// fills a folder of its own and plays a file that exists.
TEST(VoiceModuleLoad, PlaysOnlyThroughAModuleOfItsOwnFolder) {
    using orvel::test::besideTestProgram;
    // A null source name means that the target is filled with 4096 bytes of x instead of a copied
    // library.
    struct Case {
        const char* name;
        // Files of the build copied in, each under the name it gets there.
        std::vector<std::pair<const char*, QString>> files;
        bool plays;
    };
    const QString moduleName = QString::fromLatin1(orvel::host::kVoiceModuleFile);
    // In the last case the other library lies in the same folder, and the module is still refused:
    // the entry point has to belong to the module file itself.
    const Case cases[] = {
        {"a module that plays", {{"libvoice_fixture_output.so", moduleName}}, true},
        {"no module", {}, false},
        {"not a library", {{nullptr, moduleName}}, false},
        {"a library without the entry point", {{"libvoice_fixture_empty.so", moduleName}}, false},
        {"an entry point taken from another library",
         {{"libvoice_fixture_forwarding.so", moduleName},
          {"libvoice_fixture_output.so", QStringLiteral("libvoice_fixture_output.so")}},
         false},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        for (const auto& [from, to] : c.files) {
            const QString target = folder.filePath(to);
            if (!from) {
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(QByteArray(4096, 'x'));
                continue;
            }
            ASSERT_TRUE(QFile::copy(besideTestProgram(from), target)) << c.name << ": " << from;
        }
        // A playable tone in each case, so only the module can make the outcome differ.
        const QString voice = folder.filePath(QStringLiteral("play-1.m4a"));
        QFile file(voice);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(toneWav(100));
        // Closing flushes the bytes before the player opens the file.
        file.close();

        EngineMessenger messenger;
        VoicePlayer player(messenger.hostSide(), folder.path());
        MethodChannel app{messenger.appSide(), QString::fromLatin1(VoicePlayer::kChannel)};
        const auto answer = callChannel(app, QStringLiteral("play"), playArguments(voice));
        EXPECT_EQ(answer.answers, 1) << c.name;
        if (c.plays) {
            EXPECT_TRUE(answer.failure.isEmpty()) << c.name << ": " << answer.failure.toStdString();
            EXPECT_EQ(answer.value, EncodableValue(true)) << c.name;
        } else {
            // An unusable module is reported as a failure with this code, not as the value false
            // that an unplayable file gets.
            EXPECT_EQ(answer.failure.toStdString(), VoicePlayer::kUnavailable) << c.name;
        }
        // The player stays usable either way.
        const auto position = callChannel(app, QStringLiteral("position"));
        ASSERT_NE(position.value.find("playing"), nullptr) << c.name;
        EXPECT_EQ(*position.value.find("playing"), EncodableValue(c.plays)) << c.name;
    }
}

}  // namespace
