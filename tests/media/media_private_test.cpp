// Private view-once photos: the wipeable buffer, the screen guard's count, what the protected screen
// shows and reports, and what is left once it closes.

#include <gtest/gtest.h>

#include <QDateTime>
#include <coroutine>

#include "core/text/AppStrings.h"
#include "media/private/PrivatePhotoScreenModel.h"
#include "media/private/PrivatePhotoState.h"
#include "media/private/ScreenGuard.h"
#include "media/private/WipeableBytes.h"
#include "support/AwaitTask.h"
#include "support/FakeHost.h"
#include "support/FakeTime.h"

#include "TestImages.h"

namespace orvel::media {
namespace {

using engine::EncodableValue;
using test::awaitTask;
using test::drainEvents;
using test::FakeHost;

TEST(WipeableBytes, ZeroesItsOwnBufferAndRefusesReadsAfterwards) {
    QByteArray source("secret photo");
    // QByteArray shares its data between copies until one is changed. If the holder kept that
    // shared data and zeroed it in place, this copy would turn to zeros as well; the last check
    // rules that out.
    const QByteArray shared = source;  // the caller's copies are not the holder's buffer
    WipeableBytes holder;
    holder.set(source);
    EXPECT_EQ(holder.readWipeableBytes(), QByteArray("secret photo"));
    const char* raw = holder.rawData();
    const qsizetype size = holder.rawSize();
    holder.wipeBytes();
    // The same address after the wipe means the bytes were overwritten where they lay. A new
    // buffer would leave the old picture in freed memory.
    EXPECT_EQ(holder.rawData(), raw);
    for (qsizetype i = 0; i < size; ++i) ASSERT_EQ(raw[i], '\0') << i;
    EXPECT_FALSE(holder.hasBytes());
    // Reading after a wipe throws, so a caller cannot mistake wiped bytes for an empty photo.
    EXPECT_THROW(holder.readWipeableBytes(), std::logic_error);
    EXPECT_EQ(shared, QByteArray("secret photo"));
}

// The picture decodes on the decode thread, never on the interface thread that asks for it; one that
// comes back after the bytes were wiped is dropped.
TEST(WipeableBytes, DecodesOffTheInterfaceThreadAndDropsAPictureThatComesBackAfterAWipe) {
    // Shared ownership, because decode takes the holder itself and works on while the caller goes
    // on.
    auto holder = std::make_shared<WipeableBytes>();
    holder->set(test::pngOf(64, 48));
    EXPECT_TRUE(holder->image().isNull()) << "reading the picture decodes nothing";
    awaitTask(WipeableBytes::decode(holder));
    EXPECT_TRUE(holder->decoded());
    EXPECT_EQ(holder->image().size(), QSize(64, 48));

    holder->set(test::pngOf(64, 48));
    // The decode has started, but its result needs the event loop to come back, and the loop
    // doesn't turn until after the wipe. That fixes the order of wipe first, picture second.
    test::Watched<void> late(WipeableBytes::decode(holder));
    holder->wipeBytes();
    ASSERT_TRUE(test::spinUntil([&] { return late.done(); }));
    EXPECT_FALSE(holder->decoded());
    EXPECT_TRUE(holder->image().isNull());
}

TEST(ScreenGuardChannel, TheWindowStaysProtectedUntilTheLastScreenEnds) {
    engine::EngineMessenger messenger;
    FakeHost host(messenger, QStringLiteral("orvel/screen_guard"));
    host.on(QStringLiteral("enable"), FakeHost::Answer::of(true));
    host.on(QStringLiteral("disable"), FakeHost::Answer::of(true));
    // An empty value instead of a bool; the guard has to read it as not captured.
    host.on(QStringLiteral("isCaptured"), FakeHost::Answer::of(EncodableValue()));
    std::shared_ptr<ScreenGuard> guard = hostScreenGuard(messenger.appSide());
    // Two enables stand for two open screens. The first disable takes the count from 2 to 1 and
    // sends nothing; the second reaches 0 and sends the one "disable" the host sees.
    EXPECT_EQ(awaitTask(guard->enableScreenGuard()), GuardLevel::blocked);
    EXPECT_EQ(awaitTask(guard->enableScreenGuard()), GuardLevel::blocked);
    EXPECT_FALSE(awaitTask(guard->isScreenCaptured()));
    awaitTask(guard->disableScreenGuard());
    EXPECT_FALSE(host.methods().contains(QStringLiteral("disable")));
    awaitTask(guard->disableScreenGuard());
    awaitTask(guard->disableScreenGuard());  // nothing left to balance
    EXPECT_EQ(host.methods().count(QStringLiteral("disable")), 1);
}

TEST(ScreenGuardChannel, AnythingButTrueLeavesNoProtection) {
    // Protection is claimed only for a real true. The integer 1, an error and a missing handler
    // all give none, as does having no messenger.
    const FakeHost::Answer answers[] = {FakeHost::Answer::of(false), FakeHost::Answer::of(int64_t(1)),
                                        FakeHost::Answer::error(QStringLiteral("nope")),
                                        FakeHost::Answer::notImplemented()};
    for (const FakeHost::Answer& answer : answers) {
        // A new messenger and host for each answer, so no count or handler carries over from the
        // one before.
        engine::EngineMessenger messenger;
        FakeHost host(messenger, QStringLiteral("orvel/screen_guard"));
        host.on(QStringLiteral("enable"), answer);
        EXPECT_EQ(awaitTask(hostScreenGuard(messenger.appSide())->enableScreenGuard()), GuardLevel::none);
    }
    EXPECT_EQ(awaitTask(hostScreenGuard(nullptr)->enableScreenGuard()), GuardLevel::none);
}

// A guard that answers as told; "enable" can be held until the test answers it.
class FakeGuard : public ScreenGuard {
public:
    // Holds a single waiter: a second coroutine suspending here would overwrite the first one's
    // handle. Tests hold one enable at a time.
    struct Gate {
        std::coroutine_handle<> waiter;
        bool open = false;
    };
    struct GateAwaiter {
        std::shared_ptr<Gate> gate;
        // An open gate lets the coroutine straight through, so an enable that comes after the
        // answer is not held.
        bool await_ready() const noexcept { return gate->open; }
        void await_suspend(std::coroutine_handle<> h) noexcept { gate->waiter = h; }
        void await_resume() const noexcept {}
    };
    QCoro::Task<GuardLevel> enableScreenGuard() override {
        ++enables;
        // With hold off the level comes back at once. The level is read after the wait, so a test
        // may still change it before answering.
        if (hold) {
            GateAwaiter awaiter{gate_};
            co_await awaiter;
        }
        co_return level;
    }
    void answer() {
        // Opened before the resume, so code running from the resume already finds the gate open.
        // The handle is cleared as it is taken, and a second answer() then has nothing to resume
        // twice.
        gate_->open = true;
        if (auto h = std::exchange(gate_->waiter, {})) h.resume();
    }
    QCoro::Task<> disableScreenGuard() override {
        ++disables;
        co_return;
    }
    QCoro::Task<bool> isScreenCaptured() override { co_return captured; }
    GuardLevel level = GuardLevel::blocked;
    bool captured = false;
    bool hold = false;
    int enables = 0;
    int disables = 0;

private:
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

class PrivateScreenTest : public ::testing::Test {
protected:
    PrivateScreenTest() { AppStrings::setCurrent(AppStrings::russian()); }
    // Every call puts a new, filled holder in the fixture, shared with the state, so a test can
    // inspect the buffer after the screen ends. The services only write down what they are asked,
    // which lets the tests check for calls that must not happen.
    std::unique_ptr<PrivatePhotoState> screen(data::PrivateMediaOptions options, bool mine = false) {
        holder = std::make_shared<WipeableBytes>();
        holder->set(test::pngOf(8, 6));
        data::Attachment a{QStringLiteral("0000aaaa"),
                           QStringLiteral("p.png"),
                           10,
                           QString(),
                           QStringLiteral("photo"),
                           options,
                           std::nullopt};
        PrivatePhotoState::Services s;
        s.guard = guard;
        s.markViewed = [this](QString chat, QString message) { viewed.push_back(chat + "/" + message); };
        // Keeps just the flag: true for a recording, false for a screenshot.
        s.reportCaptured = [this](QString, QString, bool recording) { captured.push_back(recording); };
        s.deleteMessage = [this](QString chat, QString message) { deleted.push_back(chat + "/" + message); };
        s.selfName = QStringLiteral("Ира");
        s.selfHandle = QStringLiteral("@ira");
        // The watermark's date and the countdown both run on the fake clock, so a test decides
        // when a second passes.
        s.now = [this] { return time.now(); };
        s.timers = &time;
        return std::make_unique<PrivatePhotoState>(holder, a, QStringLiteral("chat"), QStringLiteral("m1"), mine, s);
    }

    test::FakeTime time{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
    std::shared_ptr<FakeGuard> guard = std::make_shared<FakeGuard>();
    std::shared_ptr<WipeableBytes> holder;
    std::vector<QString> viewed;
    std::vector<bool> captured;
    std::vector<QString> deleted;
};

// Only the first option is set: shown once, with no time limit.
const data::PrivateMediaOptions viewOnce{true, 0, false, false, false};

TEST_F(PrivateScreenTest, AViewOncePhotoShowsBehindTheGuardAndIsGoneAfterwards) {
    guard->hold = true;
    auto s = screen(viewOnce);
    s->start();
    drainEvents();
    // Until the guard answers, the photo is treated as unprotected: it is hidden, the text says
    // protection is unavailable, and no view is reported.
    EXPECT_TRUE(s->hidden());  // the first frame, before the guard answered
    EXPECT_EQ(s->hiddenText(), QStringLiteral("Защита экрана недоступна"));
    EXPECT_TRUE(viewed.empty());
    EXPECT_EQ(guard->enables, 1);
    guard->answer();
    drainEvents();
    EXPECT_FALSE(s->hidden());
    EXPECT_EQ(s->watermarkText(), QStringLiteral("Ира @ira · 05.03.2026"));
    // The view is reported once the photo can really be seen, not when the screen opens.
    EXPECT_EQ(viewed, std::vector<QString>{QStringLiteral("chat/m1")});
    // Taken before the end, since the bytes are checked at this address after the wipe.
    const char* raw = holder->rawData();
    const qsizetype size = holder->rawSize();

    s->end();
    drainEvents();
    // The message is deleted when the screen ends, not while the photo is still being looked at.
    EXPECT_EQ(deleted, std::vector<QString>{QStringLiteral("chat/m1")});
    EXPECT_EQ(guard->disables, 1);
    for (qsizetype i = 0; i < size; ++i) ASSERT_EQ(raw[i], '\0') << i;
    // Ending the screen must not report the view a second time.
    EXPECT_EQ(viewed.size(), 1u);
}

TEST_F(PrivateScreenTest, APhotoNeverShownStaysAndIsNotReported) {
    struct Case {
        const char* name;
        GuardLevel level;
        bool recording;
        const char* text;
    };
    // Each case blocks the photo in its own way: the first has no protection, while the second is
    // protected but a recording is already running at the start.
    const Case cases[] = {
        {"the guard refuses", GuardLevel::none, false, "Защита экрана недоступна"},
        {"a recording runs", GuardLevel::blocked, true, "Идёт запись экрана — фото скрыто"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        guard->level = c.level;
        guard->captured = c.recording;
        // The lists belong to the fixture, so they are emptied for each case.
        viewed.clear();
        deleted.clear();
        auto s = screen(viewOnce);
        s->start();
        drainEvents();
        EXPECT_TRUE(s->hidden());
        EXPECT_EQ(s->hiddenText(), QString::fromUtf8(c.text));
        s->end();
        drainEvents();
        // A photo that was hidden all along counts as unseen, so its message stays and can be
        // opened again. The local bytes are wiped all the same.
        EXPECT_TRUE(viewed.empty());
        EXPECT_TRUE(deleted.empty());
        EXPECT_FALSE(holder->hasBytes());
    }
}

TEST_F(PrivateScreenTest, LeavingBeforeTheGuardAnswersStillBalancesTheGuard) {
    guard->hold = true;
    auto s = screen(viewOnce);
    s->start();
    // Ended while enable is still waiting. When the answer comes, the state has to give the
    // protection back, or the window would stay protected with no screen left to end it.
    s->end();
    guard->answer();
    drainEvents();
    EXPECT_EQ(guard->enables, 1);
    EXPECT_EQ(guard->disables, 1);
    EXPECT_TRUE(viewed.empty());
    EXPECT_TRUE(deleted.empty());
}

TEST_F(PrivateScreenTest, ATimedPhotoCountsDownInItsTitleAndClosesItself) {
    auto s = screen(data::PrivateMediaOptions{false, 5, false, false, false});
    int expired = 0;
    QObject::connect(s.get(), &PrivatePhotoState::expired, [&] { ++expired; });
    s->start();
    drainEvents();
    EXPECT_TRUE(s->title().endsWith(QStringLiteral(" · 5 с"))) << s->title().toStdString();
    // Five seconds less four leaves 1 in the title. The fifth brings the count to zero and emits
    // expired, exactly once.
    for (int i = 0; i < 4; ++i) time.advance(1000);
    EXPECT_TRUE(s->title().endsWith(QStringLiteral(" · 1 с")));
    EXPECT_EQ(expired, 0);
    time.advance(1000);
    EXPECT_EQ(expired, 1);
}

TEST_F(PrivateScreenTest, ProtectionOnlyIsNeitherCountedNorDeleted) {
    auto s = screen(data::PrivateMediaOptions{false, 0, false, false, true});
    s->start();
    drainEvents();
    // Zero seconds means no countdown at all, so remaining is empty and not a count of zero.
    EXPECT_FALSE(s->remaining());
    s->end();
    drainEvents();
    EXPECT_TRUE(deleted.empty());
    // The view is reported here too; it is the deletion that depends on view-once.
    EXPECT_EQ(viewed.size(), 1u);
}

TEST_F(PrivateScreenTest, OwnPhotosAreNotReportedOrDeleted) {
    // The same options as in the view-once test, but for the sender's own photo. It is shown, and
    // neither a view nor a deletion follows.
    auto s = screen(viewOnce, true);
    s->start();
    drainEvents();
    EXPECT_FALSE(s->hidden());
    s->end();
    drainEvents();
    EXPECT_TRUE(viewed.empty());
    EXPECT_TRUE(deleted.empty());
}

TEST_F(PrivateScreenTest, CaptureEventsHideAndReport) {
    auto s = screen(viewOnce);
    s->start();
    drainEvents();
    s->onCaptureEvent(CaptureEvent::recordingStarted);
    EXPECT_TRUE(s->hidden());
    // A screenshot in the middle of a recording must not end the recording state, so the photo
    // stays hidden until the recording stops.
    s->onCaptureEvent(CaptureEvent::screenshot);
    EXPECT_TRUE(s->recording());
    s->onCaptureEvent(CaptureEvent::recordingStopped);
    EXPECT_FALSE(s->hidden());
    // Two reports for three events: the recording's start as true, the screenshot as false, and
    // nothing for the stop.
    EXPECT_EQ(captured, (std::vector<bool>{true, false}));
}

TEST(Watermark, RowsCoverTheDiagonalStaggered) {
    const auto origins = watermarkOrigins(400, 300, 100, 20);
    ASSERT_FALSE(origins.empty());
    // The diagonal of 400 by 300 is 500. Rows start at minus half of it, so the text still reaches
    // the corners when it is turned.
    const double half = 250;  // half the diagonal of 400 x 300
    EXPECT_DOUBLE_EQ(origins.front().y(), -half);
    double minX = 0;
    double maxY = -half;
    for (const QPointF& p : origins) {
        minX = std::min(minX, p.x());
        maxY = std::max(maxY, p.y());
    }
    // With rows 76 apart from -250, the last one lies at 206. That is inside the half of 250, and
    // one more row would start at 282, past it, so the rows cover the height with none to spare.
    EXPECT_LT(maxY + 76, half + 76);
    EXPECT_GE(maxY + 76, half);
    // Odd rows start half a step further left.
    EXPECT_DOUBLE_EQ(minX, -half - 74);
}

}  // namespace
}  // namespace orvel::media
