// Voice messages: what a tap does, speed and seeking, the position while playing, going on to the
// next voice message; what the file name carries; the host channel client.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "NetFixture.h"
#include "core/text/AppStrings.h"
#include "media/api/MediaApi.h"
#include "media/cache/MediaBytesCache.h"
#include "media/voice/MediaPlayerBackend.h"
#include "media/voice/MediaPlayerController.h"
#include "media/voice/PlatformMediaPlayer.h"
#include "media/voice/VoiceFormat.h"
#include "support/AwaitTask.h"
#include "support/FakeHost.h"
#include "support/FakeTime.h"

namespace orvel::media {

using data::ApiClient;
using data::Attachment;
using data::ChatMessage;
using data::PrivateMediaOptions;

namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using test::awaitTask;
using test::drainEvents;
using test::FakeHost;
using test::spinUntil;
using test::TestResponse;

// The default name carries a length of 65000 ms and the levels 0f0f. The size of 4 matches the
// four-byte bodies, such as AAAA and CCCC, that the tests cache or serve.
Attachment voice(const QString& id, const QString& name = QStringLiteral("voice_65000_0f0f.m4a")) {
    return Attachment{id, name, 4, QStringLiteral("audio/mp4"), QStringLiteral("voice"), std::nullopt, std::nullopt};
}

// A native player that answers as told.
class FakeBackend : public MediaPlayerBackend {
public:
    struct Play {
        QString id;
        QByteArray bytes;
        qint64 from;
        double speed;
    };
    // Records the call before answering, so a refused start is counted in plays too. The task
    // finishes without waiting for anything, and its answer is whatever starts holds at that
    // moment.
    QCoro::Task<bool> play(QString id, QByteArray bytes, qint64 from, double speed) override {
        plays.push_back({id, bytes, from, speed});
        co_return starts;
    }
    void pause() override { ++pauses; }
    void seek(qint64 ms) override { seeks.push_back(ms); }
    void setSpeed(double speed) override { speeds.push_back(speed); }
    // Serves the periodic polling as well as the read made when pausing, so a test sets reported
    // before the step that should see it.
    QCoro::Task<MediaPosition> position() override { co_return reported; }

    bool starts = true;
    std::vector<Play> plays;
    int pauses = 0;
    std::vector<qint64> seeks;
    std::vector<double> speeds;
    MediaPosition reported;
};

// Puts two files in the cache, 0000aaaa and 0000bbbb, which can therefore play without a server.
// The api pointer stays null unless a test fills it, which stands for an app that is not
// connected.
class VoiceControllerTest : public ::testing::Test {
protected:
    VoiceControllerTest() {
        cache->store(QStringLiteral("0000aaaa"), QByteArray("AAAA"));
        cache->store(QStringLiteral("0000bbbb"), QByteArray("BBBB"));
    }
    // Built on first use, so a test can prepare its data beforehand, and built again after
    // controller_.reset() with the same cache and backend but fresh playback state.
    MediaPlayerController& controller() {
        if (!controller_) {
            MediaPlayerController::Services services;
            services.backend = backend;
            services.cache = cache;
            // The api and the messages are handed over as functions, so the controller sees what
            // the fixture holds when it asks, not what was there when it was built.
            services.api = [this] { return api; };
            services.messages = [this](const QString&) { return messages; };
            // Polling runs on the fake clock, so it moves on only when a test advances the time.
            services.timers = &time;
            controller_ = std::make_unique<MediaPlayerController>(std::move(services));
        }
        return *controller_;
    }
    // Waits for the whole start or pause to finish. An empty result means there is nothing to tell
    // the user; otherwise it is the text to show.
    std::optional<QString> tap(const Attachment& a, const QString& message = QStringLiteral("m1")) {
        return awaitTask(controller().play(a, QStringLiteral("chat"), message));
    }

    test::FakeTime time;
    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
    std::shared_ptr<MediaBytesCache> cache = std::make_shared<MediaBytesCache>();
    std::shared_ptr<MediaApi> api;
    std::vector<ChatMessage> messages;
    // Declared last and so destroyed first, while the clock it points to still exists.
    std::unique_ptr<MediaPlayerController> controller_;
};

// The same call starts, pauses and starts again, depending on what is playing at that moment.
// Resuming is a new play from the saved position, not a separate command to the player.
TEST_F(VoiceControllerTest, TapTapTapPausesAndResumesFromThePosition) {
    const Attachment a = voice(QStringLiteral("0000aaaa"));
    EXPECT_EQ(tap(a), std::nullopt);
    ASSERT_EQ(backend->plays.size(), 1u);
    EXPECT_EQ(backend->plays[0].from, 0);
    EXPECT_EQ(backend->plays[0].bytes, QByteArray("AAAA"));
    EXPECT_EQ(controller().state().playing, a.id);
    EXPECT_FALSE(controller().state().loading);

    backend->reported = {12000, true, 65000};
    EXPECT_EQ(tap(a), std::nullopt);
    EXPECT_EQ(backend->pauses, 1);
    EXPECT_FALSE(controller().state().playing);
    // The clock has not moved, so polling cannot have brought in 12000; the position has to be
    // read as part of pausing.
    EXPECT_EQ(controller().state().positions.value(a.id), 12000);

    EXPECT_EQ(tap(a), std::nullopt);
    ASSERT_EQ(backend->plays.size(), 2u);
    EXPECT_EQ(backend->plays[1].from, 12000);
    EXPECT_EQ(controller().state().playing, a.id);
}

TEST_F(VoiceControllerTest, PositionIsPolledEvery200MsOnlyWhilePlaying) {
    const Attachment a = voice(QStringLiteral("0000aaaa"));
    tap(a);
    backend->reported = {400, true, 65000};
    // One millisecond short of the interval no position is recorded at all; the next millisecond
    // brings both the position and the length reported by the player.
    time.advance(199);
    drainEvents();
    EXPECT_FALSE(controller().state().positions.contains(a.id));
    time.advance(1);
    drainEvents();
    EXPECT_EQ(controller().state().positions.value(a.id), 400);
    EXPECT_EQ(controller().state().durations.value(a.id), 65000);

    tap(a);  // pause
    // A pause has to cancel the polling timer as well, or it would go on asking a silent player.
    EXPECT_EQ(time.pendingTimers(), 0);
}

// The speed starts at 1.0 and runs 1.5, 2.0, 1.0, 1.5. While nothing plays, the change is just
// remembered and goes out with the next play; during playback it is sent to the player at once.
TEST_F(VoiceControllerTest, SpeedCyclesAndReachesThePlayerOnlyWhilePlaying) {
    const double expected[] = {1.5, 2.0, 1.0, 1.5};
    for (double speed : expected) {
        controller().cycleSpeed();
        EXPECT_EQ(controller().state().speed, speed);
    }
    EXPECT_TRUE(backend->speeds.empty());
    tap(voice(QStringLiteral("0000aaaa")));
    EXPECT_EQ(backend->plays.back().speed, 1.5);
    controller().cycleSpeed();
    EXPECT_EQ(backend->speeds, std::vector<double>{2.0});
}

TEST_F(VoiceControllerTest, SeekClampsTheFractionAndMovesOnlyThePlayingMessage) {
    struct Case {
        double fraction;
        qint64 position;
    };
    // The fraction is held between 0 and 1 and multiplied by the length: 1.3 gives 65000, -0.2
    // gives 0, 0.5 gives 32500. The order matters, since the last case leaves the position from
    // which the tap below has to start.
    for (const Case c : {Case{1.3, 65000}, Case{-0.2, 0}, Case{0.5, 32500}}) {
        controller().seek(QStringLiteral("0000bbbb"), 65000, c.fraction);
        EXPECT_EQ(controller().state().positions.value(QStringLiteral("0000bbbb")), c.position) << c.fraction;
    }
    EXPECT_TRUE(backend->seeks.empty());
    tap(voice(QStringLiteral("0000bbbb")));
    EXPECT_EQ(backend->plays.back().from, 32500);
    // Now that the message is playing, the move also reaches the player: 65000 × 0.25 = 16250.
    controller().seek(QStringLiteral("0000bbbb"), 65000, 0.25);
    EXPECT_EQ(backend->seeks, std::vector<qint64>{16250});
}

// A failed start returns its reason and leaves nothing playing or loading. The message counts as
// played once its bytes were there and the player was asked, even if it refused; a file that could
// not be fetched does not.
TEST_F(VoiceControllerTest, StartsThatCannotHappenSayWhy) {
    struct Case {
        const char* name;
        QString id;
        bool starts;
        const char* text;
        bool heard;
    };
    const Case cases[] = {
        {"not cached, no server", QStringLiteral("0000cccc"), true,
         "Голосовое загрузится, когда приложение подключится к серверу.", false},
        {"native player refuses", QStringLiteral("0000aaaa"), false, "Не получилось включить звук.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new controller, so the played marks of the one before cannot decide the
        // result.
        controller_.reset();
        backend->starts = c.starts;
        EXPECT_EQ(tap(voice(c.id)), QString::fromUtf8(c.text));
        EXPECT_FALSE(controller().state().playing);
        EXPECT_FALSE(controller().state().loading);
        EXPECT_EQ(controller().state().played.contains(c.id), c.heard);
    }
}

// The first message waits for its download while a second one starts from the cache. When the late
// bytes arrive, the controller must notice that the choice has changed and drop the start without
// an error text.
TEST_F(VoiceControllerTest, ASlowDownloadDoesNotPlayOnceAnotherMessageWasChosen) {
    test::TestBackend server;
    test::ClientKit kit;
    api = std::make_shared<MediaApi>(std::shared_ptr<ApiClient>(kit.client(server.httpsOrigin(), 300000)));
    TestResponse held = TestResponse::text(200, "CCCC", "application/octet-stream");
    // Holds back even the start of the response, so the download cannot finish before the second
    // tap.
    held.holdHead = true;
    server.http().route("GET", "/media/v1/files/0000cccc", held);
    server.http().route("POST", "/media/v1/files/0000cccc/got", TestResponse::text(204, ""));

    // Runs the call without waiting for it, because the test has to tap another message in the
    // meantime.
    test::Watched<std::optional<QString>> slow(
        controller().play(voice(QStringLiteral("0000cccc")), QStringLiteral("chat"), QStringLiteral("m1")));
    // The second tap must come after the request has reached the server; otherwise no download in
    // progress would be put to the test.
    ASSERT_TRUE(spinUntil([&] { return !server.http().requestsTo("/media/v1/files/0000cccc").isEmpty(); }));
    EXPECT_EQ(controller().state().loading, QStringLiteral("0000cccc"));
    tap(voice(QStringLiteral("0000bbbb")), QStringLiteral("m2"));
    EXPECT_EQ(controller().state().playing, QStringLiteral("0000bbbb"));

    server.http().releaseHeld();
    ASSERT_TRUE(spinUntil([&] { return slow.done(); }));
    EXPECT_EQ(slow.get(), std::nullopt);
    ASSERT_EQ(backend->plays.size(), 1u);
    EXPECT_EQ(controller().state().playing, QStringLiteral("0000bbbb"));
    EXPECT_FALSE(controller().state().played.contains(QStringLiteral("0000cccc")));
}

// From m1 the run passes over m2, which has no attachment, and m3, which is private, and reaches
// m4. That m4 carries a file already heard at m0 does not stop it.
TEST_F(VoiceControllerTest, TheEndGoesOnToTheNextNonPrivateVoiceMessage) {
    auto message = [](const QString& id, std::optional<Attachment> a) {
        ChatMessage m;
        m.id = id;
        m.chatId = QStringLiteral("chat");
        m.attachment = std::move(a);
        return m;
    };
    Attachment secret = voice(QStringLiteral("0000dddd"));
    secret.privateOptions = PrivateMediaOptions{true, 0, false, false, false};
    messages = {message("m0", voice(QStringLiteral("0000bbbb"))), message("m1", voice(QStringLiteral("0000aaaa"))),
                message("m2", std::nullopt), message("m3", secret), message("m4", voice(QStringLiteral("0000bbbb")))};
    tap(voice(QStringLiteral("0000bbbb")), QStringLiteral("m0"));  // heard before
    tap(voice(QStringLiteral("0000aaaa")), QStringLiteral("m1"));
    // Gives the first message a position other than zero, so that the return to 0 at its end can
    // be seen.
    backend->reported = {9000, true, 65000};
    time.advance(200);
    drainEvents();

    emit backend->finished(QStringLiteral("0000aaaa"));
    // The next message starts through a task after the signal, so the third play has to be waited
    // for.
    ASSERT_TRUE(spinUntil([&] { return backend->plays.size() == 3; }));
    EXPECT_EQ(controller().state().positions.value(QStringLiteral("0000aaaa")), 0);
    EXPECT_EQ(backend->plays.back().id, QStringLiteral("0000bbbb"));
    EXPECT_EQ(controller().state().playing, QStringLiteral("0000bbbb"));

    // The last message ends the run.
    emit backend->finished(QStringLiteral("0000bbbb"));
    drainEvents();
    // m0 and m4 carry the same file, so the search has to go on from the message that was playing.
    // Going by the file id could find m0 and start m1 again.
    EXPECT_EQ(backend->plays.size(), 3u);
    EXPECT_FALSE(controller().state().playing);
}

// The name holds the length in milliseconds and one hex digit per level, so 0f0f means 0, 15, 0,
// 15. Stretched to 44 bars, each level fills 11: bars 0 to 10 are 0, bars 11 to 21 are 15, and so
// on.
TEST(VoiceFileName, CarriesLengthAndLevels) {
    const VoiceFileInfo info = parseVoiceFileName(QStringLiteral("voice_65000_0f0f.m4a"));
    EXPECT_EQ(info.durationMs, 65000);
    EXPECT_EQ(formatClock(info.durationMs), QStringLiteral("1:05"));
    const std::vector<int> bars = resampleLevels(info.levels, 44);
    ASSERT_EQ(bars.size(), 44u);
    for (int i = 0; i < 44; ++i) EXPECT_EQ(bars[i], (i / 11) % 2 ? 15 : 0) << i;

    // Capital hex digits, missing parts, another prefix, a ten-digit length and a missing
    // extension all make the name plain: no length and no levels, rather than a partly read
    // result.
    for (const char* name : {"voice_12_0F.m4a", "voice_.m4a", "clip.m4a", "voice_1234567890_0f.m4a", "voice_5_0f"}) {
        const VoiceFileInfo other = parseVoiceFileName(QString::fromLatin1(name));
        EXPECT_EQ(other.durationMs, 0) << name;
        EXPECT_TRUE(other.levels.empty()) << name;
    }
}

// When shrinking, each slice gives its highest level: 1, 9, 2 becomes 9 and 3, 8, 4 becomes 8.
// When stretching, levels are repeated. No levels at all still give the requested number of bars,
// all zero.
TEST(VoiceFileName, ResamplingKeepsEachSlicesPeak) {
    EXPECT_EQ(resampleLevels({}, 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(resampleLevels({1, 9, 2, 3, 8, 4}, 2), (std::vector<int>{9, 8}));
    EXPECT_EQ(resampleLevels({5, 7}, 4), (std::vector<int>{5, 5, 7, 7}));
}

// Parts of a second are cut off, not rounded, so 59999 ms is still 0:59. Minutes get a leading
// zero only once there are hours: 3725000 ms is 1 h 2 min 5 s, or 1:02:05.
TEST(VoiceClock, FormatsMinutesAndHours) {
    const std::pair<qint64, const char*> cases[] = {{0, "0:00"},     {59000, "0:59"},    {59999, "0:59"},
                                                    {65000, "1:05"}, {3599000, "59:59"}, {3725000, "1:02:05"}};
    for (const auto& [ms, text] : cases) EXPECT_EQ(formatClock(ms), QString::fromLatin1(text)) << ms;
}

// A name that does not match gives -1, unlike voice names, where it gives a length of 0. Capitals
// and a missing extension count as no match.
TEST(RoundVideoName, OnlyTheExactPatternIsARoundVideo) {
    EXPECT_EQ(roundVideoDuration(QStringLiteral("circle_15000.mp4")), 15000);
    EXPECT_EQ(formatClock(roundVideoDuration(QStringLiteral("circle_7500.mp4"))), QStringLiteral("0:07"));
    for (const char* name : {"circle_.mp4", "Circle_15.mp4", "clip.mp4", "circle_15"})
        EXPECT_EQ(roundVideoDuration(QString::fromLatin1(name)), -1) << name;
}

// Connects the real player to a fake host over an in-memory messenger. The members build on one
// another, share on folder and player on messenger and share, so their order has to stay.
class PlatformPlayerTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    engine::EngineMessenger messenger;
    FakeHost host{messenger, QStringLiteral("orvel/media")};
    // Just a path at this point; the player has to create the folder itself, which is why its
    // permissions can be checked later.
    QString share = folder.filePath(QStringLiteral("orvel_share"));
    PlatformMediaPlayer player{messenger.appSide(), share};
};

TEST_F(PlatformPlayerTest, WritesTheFileOnceAndAsksTheHostToPlayIt) {
    host.on(QStringLiteral("play"), FakeHost::Answer::of(true));
    ASSERT_TRUE(awaitTask(player.play(QStringLiteral("0000aaaa"), QByteArray("AAAA"), 1500, 1.5)));
    const QString path = QDir(share).filePath(QStringLiteral("play-0000aaaa.m4a"));
    ASSERT_EQ(host.calls().size(), 1u);
    const EncodableValue& args = host.calls()[0].arguments;
    EXPECT_EQ(args.find("path")->asString(), path);
    EXPECT_EQ(args.find("from")->asInt(), 1500);
    EXPECT_EQ(*args.find("speed"), EncodableValue(1.5));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("AAAA"));
    // The folder holds the sound of messages in the clear, so other users of the machine must not
    // be able to list it.
    EXPECT_EQ(QFileInfo(share).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    // The same bytes leave the file untouched; other bytes, of the same length or not, replace it.
    const QDateTime written = QFileInfo(path).lastModified();
    awaitTask(player.play(QStringLiteral("0000aaaa"), QByteArray("AAAA"), 0, 1.0));
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    // XXXX is as long as AAAA, so comparing sizes would not be enough; the player has to compare
    // the contents.
    awaitTask(player.play(QStringLiteral("0000aaaa"), QByteArray("XXXX"), 0, 1.0));
    // The handle was read to its end and may refer to the replaced file, so it is opened again to
    // read what the path holds now.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("XXXX"));
    awaitTask(player.play(QStringLiteral("0000aaaa"), QByteArray("XXXXX"), 0, 1.0));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("XXXXX"));
}

// The host's answer has to be the boolean true; even the number 1 counts as a failure. Errors, a
// missing handler and a player without a messenger end in false as well, not in an exception.
TEST_F(PlatformPlayerTest, AnythingButTrueIsAFailedStart) {
    struct Case {
        const char* name;
        FakeHost::Answer answer;
    };
    const Case cases[] = {{"false", FakeHost::Answer::of(false)},
                          {"a number", FakeHost::Answer::of(int64_t(1))},
                          {"an error", FakeHost::Answer::error(QStringLiteral("boom"))},
                          {"no handler", FakeHost::Answer::notImplemented()}};
    for (const Case& c : cases) {
        host.on(QStringLiteral("play"), c.answer);
        EXPECT_FALSE(awaitTask(player.play(QStringLiteral("0000aaaa"), QByteArray("AAAA"), 0, 1.0))) << c.name;
    }
    PlatformMediaPlayer detached(nullptr, share);
    EXPECT_FALSE(awaitTask(detached.play(QStringLiteral("0000aaaa"), QByteArray("AAAA"), 0, 1.0)));
}

// Whole numbers are accepted in 32 and 64 bits, as the host may send either. A fraction, a number
// written as text or a 1 in place of true is not converted but read as 0 or false, and an answer
// that is no map gives an empty position.
TEST_F(PlatformPlayerTest, ReadsPositionsLeniently) {
    struct Case {
        const char* name;
        EncodableValue answer;
        qint64 ms;
        qint64 total;
        bool playing;
    };
    const Case cases[] = {
        {"whole answer",
         EncodableMap{{EncodableValue("ms"), EncodableValue(int64_t(1200))},
                      {EncodableValue("total"), EncodableValue(int32_t(5000))},
                      {EncodableValue("playing"), EncodableValue(true)}},
         1200, 5000, true},
        {"wrong types",
         EncodableMap{{EncodableValue("ms"), EncodableValue(1.5)},
                      {EncodableValue("total"), EncodableValue("5000")},
                      {EncodableValue("playing"), EncodableValue(int64_t(1))}},
         0, 0, false},
        {"not a map", EncodableValue(true), 0, 0, false},
    };
    for (const Case& c : cases) {
        host.on(QStringLiteral("position"), FakeHost::Answer::of(c.answer));
        const MediaPosition p = awaitTask(player.position());
        EXPECT_EQ(p.positionMs, c.ms) << c.name;
        EXPECT_EQ(p.totalMs, c.total) << c.name;
        EXPECT_EQ(p.playing, c.playing) << c.name;
    }
}

// The host's playDone names no message, so the player adds the id it was last asked to play, or an
// empty one before the first play. Other method names from the host raise no signal.
TEST_F(PlatformPlayerTest, PlayDoneNamesTheCurrentMessage) {
    std::vector<QString> finished;
    QObject::connect(&player, &MediaPlayerBackend::finished, [&](const QString& id) { finished.push_back(id); });
    host.callApp(QStringLiteral("playDone"));
    host.on(QStringLiteral("play"), FakeHost::Answer::of(true));
    awaitTask(player.play(QStringLiteral("0000aaaa"), QByteArray("AAAA"), 0, 1.0));
    host.callApp(QStringLiteral("playDone"));
    host.callApp(QStringLiteral("somethingElse"));
    EXPECT_EQ(finished, (std::vector<QString>{QString(), QStringLiteral("0000aaaa")}));
}

}  // namespace
}  // namespace orvel::media
