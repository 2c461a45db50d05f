// Reporting the sender of a private photo: the report against the TLS test backend, with and without
// the photo as evidence, and the protected screen's bar, question and notices through real input.

#include <gtest/gtest.h>

#include <QTest>

#include "ChatsBackendKit.h"
#include "TestImages.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "core/text/AppStrings.h"
#include "media/private/PhotoReport.h"
#include "media/private/PrivatePhotoScreenModel.h"
#include "media/private/ScreenGuard.h"
#include "media/private/WipeableBytes.h"
#include "support/AwaitTask.h"
#include "support/FakeTime.h"
#include "support/QmlHarness.h"
#include "support/TestBackendMedia.h"

// Declared by hand because the QML fixture below takes the addresses of these functions.
extern void qml_register_types_Orvel_Media();
extern void qml_register_types_Orvel_Design();
extern void qml_register_types_Orvel_Core();

namespace orvel::media {
namespace {

using test::awaitTask;
using test::spinUntil;
using test::TestJson;
using test::TestResponse;

// Not view-once and with no seconds to count, so the screen stays until something closes it. Only
// the last private option is set; the tests that need a countdown copy this value and replace the
// options.
const data::Attachment kPrivatePhoto{QStringLiteral("0000aaaa"),
                                     QStringLiteral("p.png"),
                                     10,
                                     QString(),
                                     QStringLiteral("photo"),
                                     data::PrivateMediaOptions{false, 0, false, false, true},
                                     std::nullopt};

// Each call gives a new holder with its own picture, so a wipe in one test or loop pass cannot
// empty the photo of the next.
std::shared_ptr<WipeableBytes> heldPhoto() {
    auto holder = std::make_shared<WipeableBytes>();
    holder->set(test::pngOf(8, 6));
    return holder;
}

// A guard that is always in force.
class BlockingGuard : public ScreenGuard {
public:
    // Nothing is awaited, so the answer is ready as soon as the call returns and no test has to
    // wait for protection.
    QCoro::Task<GuardLevel> enableScreenGuard() override {
        ++enables;
        co_return GuardLevel::blocked;
    }
    // The co_return is what makes this body a coroutine; without it the function would have to
    // return a task itself.
    QCoro::Task<> disableScreenGuard() override {
        ++disables;
        co_return;
    }
    QCoro::Task<bool> isScreenCaptured() override { co_return false; }
    int enables = 0;
    int disables = 0;
};

// A container whose messages and media clients reach the test backend once signed in.
// With `fakeTime`, the container's clock and timers are `time`.
class ReportBackend {
protected:
    // The container is the last member, so the kit, guard and clock that overrides() reads already
    // exist when it is built. Moving it up would hand it members that are not constructed yet.
    explicit ReportBackend(bool withServer = true, bool fakeTime = false) : container(overrides(withServer, fakeTime)) {
        http().route("POST", "/msg/v1/reports", TestResponse::json(200, TestJson::object()));
        // Signs in as "me", the same name that stands in the conversation id "dm:me:ann".
        test::signIn(container, "me");
    }
    std::vector<ProviderOverride> overrides(bool withServer, bool fakeTime) {
        std::vector<ProviderOverride> o = kit.overrides();
        o.push_back(screenGuardProvider.overrideWithValue(std::shared_ptr<ScreenGuard>(guard)));
        // A null messages client is how the tests put the app offline.
        if (!withServer) o.push_back(data::messagesApiClientProvider.overrideWithValue(nullptr));
        if (fakeTime) {
            // The container gets a bare pointer to the fixture's clock, so time must outlive it.
            // Being declared above the container ensures that, since members are destroyed in
            // reverse order.
            o.push_back(timersProvider.overrideWithValue(&time));
            o.push_back(clockProvider.overrideWithValue(std::function<QDateTime()>([this] { return time.now(); })));
        }
        return o;
    }
    test::TestHttpsServer& http() { return kit.backend.http(); }
    QList<test::RecordedRequest> reports() { return http().requestsTo("/msg/v1/reports"); }

    test::ChatsBackendKit kit;
    // Attaches to the kit's server, so it has to be declared after the kit.
    test::TestMediaService media{kit.backend.http()};
    std::shared_ptr<BlockingGuard> guard = std::make_shared<BlockingGuard>();
    // The fixed date shows up in the watermark as 05.03.2026.
    test::FakeTime time{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
    ProviderContainer container;
};

class PhotoReportTest : public ::testing::Test, protected ReportBackend {
protected:
    PhotoReportTest() { AppStrings::setCurrent(AppStrings::russian()); }
    // Conversation, message and sender are fixed, so the photo is the only thing that varies. The
    // result is the text meant for the user, for success and failure alike.
    QString report(std::shared_ptr<WipeableBytes> photo) {
        return awaitTask(reportMessage(container, QStringLiteral("dm:me:ann"), std::move(photo), kPrivatePhoto,
                                       QStringLiteral("m1"), QStringLiteral("ann")));
    }
};

TEST_F(PhotoReportTest, WithoutThePhotoNothingIsUploadedAndNoConsentIsGiven) {
    EXPECT_EQ(report(nullptr), QStringLiteral("Жалоба отправлена модераторам"));
    ASSERT_EQ(reports().size(), 1);
    // Compared as raw text, so the key order matters too. The message is named by its client id
    // and no evidence key appears at all.
    EXPECT_EQ(reports().front().body, R"({"target_user_id":"ann","conversation_id":"dm:me:ann","reason":"sexual",)"
                                      R"("messages":[{"from_device":"peer","client_msg_id":"m1"}],"consent":false})");
    EXPECT_EQ(media.uploads(), 0);
}

TEST_F(PhotoReportTest, ThePhotoGoesAlongAsEvidenceFromACopyOfItsOwn) {
    auto photo = heldPhoto();
    // The address is kept so that the end of the test can tell an untouched buffer from one that
    // was replaced by an equal copy.
    const char* raw = photo->rawData();
    EXPECT_EQ(report(photo), QStringLiteral("Жалоба отправлена модераторам"));
    ASSERT_EQ(media.uploads(), 1);
    ASSERT_EQ(reports().size(), 1);
    const TestJson body = TestJson::parse(reports().front().body.toStdString());
    EXPECT_EQ(body["consent"], true);
    ASSERT_EQ(body["evidence"].size(), 1u);
    // Evidence is the id of an uploaded file. Looking that id up in the media service gives back
    // the bytes the server received, which must be the picture unchanged.
    const QString evidence = QString::fromStdString(body["evidence"][0].get<std::string>());
    EXPECT_EQ(media.file(evidence), test::pngOf(8, 6));
    const auto announced = TestJson::parse(http().requestsTo("/media/v1/uploads").front().body.toStdString());
    EXPECT_EQ(announced["kind"], "photo");
    // The holder's buffer is still its own and still whole.
    EXPECT_EQ(photo->rawData(), raw);
    EXPECT_EQ(photo->readWipeableBytes(), test::pngOf(8, 6));
}

TEST_F(PhotoReportTest, AWipedPhotoIsReportedWithConsentButNoEvidence) {
    auto photo = heldPhoto();
    // The holder is still passed on, only empty. Consent therefore follows from a photo being
    // offered, while evidence needs bytes to upload.
    photo->wipeBytes();
    report(photo);
    EXPECT_EQ(media.uploads(), 0);
    const TestJson body = TestJson::parse(reports().front().body.toStdString());
    EXPECT_EQ(body["consent"], true);
    EXPECT_FALSE(body.contains("evidence"));
}

TEST_F(PhotoReportTest, FailuresAnswerTheirErrorText) {
    struct Case {
        const char* name;
        bool withPhoto;
        const char* failingPath;
    };
    // Each case breaks one step. The first passes no photo, so just the report request can fail;
    // the second fails at the upload, which comes before the report.
    const Case cases[] = {{"the report is refused", false, "/msg/v1/reports"},
                          {"the evidence cannot be uploaded", true, "/media/v1/uploads"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's request list grows over the loop, so it is emptied for the check that no
        // report was sent to speak of this case alone.
        http().clearRequests();
        http().route("POST", c.failingPath, TestResponse::json(500, {{"error", "boom"}}));
        const QString text = report(c.withPhoto ? heldPhoto() : nullptr);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_NE(text, QStringLiteral("Жалоба отправлена модераторам"));
        if (c.withPhoto) {
            EXPECT_TRUE(reports().isEmpty()) << "no report without its evidence";
        }
        // Puts the report route back after the case that broke it. In the next case the upload is
        // then the only thing that fails.
        http().route("POST", "/msg/v1/reports", TestResponse::json(200, TestJson::object()));
    }
}

class OfflinePhotoReportTest : public ::testing::Test, protected ReportBackend {
protected:
    OfflinePhotoReportTest() : ReportBackend(false) {}
};

// A photo is passed in, yet the server's log stays empty: the missing client is noticed before any
// evidence is uploaded.
TEST_F(OfflinePhotoReportTest, WithoutAServerNothingIsSentAndTheTextSaysSo) {
    for (const bool english : {false, true}) {
        AppStrings::setCurrent(english ? AppStrings::english() : AppStrings::russian());
        const QString text = awaitTask(reportMessage(container, QStringLiteral("dm:me:ann"), heldPhoto(), kPrivatePhoto,
                                                     QStringLiteral("m1"), QStringLiteral("ann")));
        EXPECT_EQ(text, english ? QStringLiteral("Report not sent: no connection to the server.")
                                : QStringLiteral("Жалоба не отправлена: нет связи с сервером."));
    }
    // The loop ends in English, and the setting lasts beyond this test.
    AppStrings::setCurrent(AppStrings::russian());
    EXPECT_TRUE(http().requests().isEmpty());
}

// The protected screen opened from an item of a real window, over the backend.
class PrivateScreenQml : public ::testing::Test, protected ReportBackend, protected test::QmlHarness {
protected:
    explicit PrivateScreenQml(bool fakeTime = false) : ReportBackend(true, fakeTime) {
        // Taking the address through a volatile variable keeps the linker from dropping the
        // module's type registration from a static library. Without it the QML import could fail
        // to find its types.
        [[maybe_unused]] volatile auto m = &qml_register_types_Orvel_Media;
        [[maybe_unused]] volatile auto d = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto c = &qml_register_types_Orvel_Core;
        AppStrings::setCurrent(AppStrings::russian());
    }
    // Runs before the fixture's members are destroyed, so the screen never outlives the holder and
    // container it was opened with.
    void TearDown() override { dropScreen(); }
    // The screen as the window's end would leave it, and the scene gone.
    void dropScreen() {
        // A test may have dropped or closed the screen already. The window is checked first
        // because screen() reads it, and deleting a null screen does nothing.
        if (window) delete screen();
        // Objects queued with deleteLater go now, while the scene they belong to still stands.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        close();
    }
    // The fixture keeps its own reference to the holder, so a test can look at the buffer after
    // the screen has closed. A failed assertion here returns from open() only.
    void open(bool mine = false, const data::Attachment& photo = kPrivatePhoto) {
        ASSERT_TRUE(
            load("PageStackView { anchors.fill: parent; initialPage: Component { Item { objectName: \"chat\" } } }",
                 {480, 640}));
        holder = heldPhoto();
        openPrivatePhotoScreen(item("chat"), container, holder, photo, QStringLiteral("dm:me:ann"),
                               QStringLiteral("m1"), QStringLiteral("ann"), mine);
        // The image doesn't have to be there when the open call returns, so it is awaited before
        // any input is sent.
        ASSERT_TRUE(spinUntil([&] { return shown("private-image") != nullptr; }));
        settle();
    }
    // The screen stands over the window's content, beside the scene's root.
    QQuickItem* shown(const char* name) { return visible(name, window->contentItem()); }
    QQuickItem* screen() { return item("private-screen", window->contentItem()); }
    // The screen's route has faded out.
    bool screenGone() {
        // Deferred deletes are sent on each turn, so a screen queued with deleteLater counts as
        // gone without waiting for an outer event loop to get to it.
        return spinUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return screen() == nullptr;
        });
    }

    std::shared_ptr<WipeableBytes> holder;
};

TEST_F(PrivateScreenQml, TheFlagAsksAndEachAnswerReportsOnce) {
    for (const bool attach : {false, true}) {
        SCOPED_TRACE(attach ? "attach" : "without photo");
        // Each pass counts its own reports, so those of the pass before are cleared.
        http().clearRequests();
        open();
        click(shown("private-report"));
        ASSERT_TRUE(shown("photo-report-dialog"));
        EXPECT_EQ(shown("photo-report-title")->property("text").toString(), QStringLiteral("Пожаловаться"));
        click(shown(attach ? "photo-report-attach" : "photo-report-without"));
        // The question closes on the click itself; the outcome comes later as a snack, once the
        // server has answered.
        EXPECT_FALSE(shown("photo-report-dialog"));
        ASSERT_TRUE(spinUntil([&] { return shown("snackText") != nullptr; }));
        EXPECT_EQ(shown("snackText")->property("text").toString(), QStringLiteral("Жалоба отправлена модераторам"));
        ASSERT_EQ(reports().size(), 1);
        const TestJson body = TestJson::parse(reports().front().body.toStdString());
        // Consent and evidence both follow the answer: attaching sends both, while reporting
        // without the photo sends consent as false and no evidence key.
        EXPECT_EQ(body["consent"], attach);
        EXPECT_EQ(body.contains("evidence"), attach);
        EXPECT_EQ(body["target_user_id"], "ann");
        EXPECT_TRUE(shown("private-image")) << "reporting leaves the photo on screen";
        dropScreen();
    }
}

TEST_F(PrivateScreenQml, DismissingTheQuestionSendsNothingAndEscapeThenClosesTheScreen) {
    open();
    click(shown("private-report"));
    ASSERT_TRUE(shown("photo-report-dialog"));
    // The window is 480 by 640, which puts this point near the lower left corner.
    pointer->click(QPointF(10, 600));  // the barrier beside the dialog
    settle();
    EXPECT_FALSE(shown("photo-report-dialog"));
    // Asking again after a dismissal must work, and this time Escape closes the question.
    click(shown("private-report"));
    ASSERT_TRUE(shown("photo-report-dialog"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(shown("photo-report-dialog"));
    ASSERT_TRUE(screen()) << "the first Escape only closes the question";
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(screenGone());
    EXPECT_FALSE(holder->hasBytes());
    // The guard is given back through a coroutine, which may finish after the screen has gone, so
    // the count is awaited.
    ASSERT_TRUE(spinUntil([&] { return guard->disables == 1; }));
    EXPECT_TRUE(reports().isEmpty());
}

TEST_F(PrivateScreenQml, OwnPhotosHaveNoReportAndTheCloseButtonWipesThem) {
    open(true);
    EXPECT_FALSE(shown("private-report"));
    EXPECT_TRUE(shown("private-watermark"));
    // Read before closing, because the check needs the old address. The fixture's holder keeps the
    // buffer allocated, so reading it after the screen has gone is valid.
    const char* raw = holder->rawData();
    const qsizetype size = holder->rawSize();
    click(shown("private-close"));
    EXPECT_TRUE(screenGone());
    // Checks the memory itself and not just the holder's flag: the close has to overwrite the
    // photo in place.
    for (qsizetype i = 0; i < size; ++i) ASSERT_EQ(raw[i], '\0') << i;
}

// The screen's countdown and watermark date on the container's clock and timers.
class TimedPrivateScreenQml : public PrivateScreenQml {
protected:
    TimedPrivateScreenQml() : PrivateScreenQml(true) {}
};

TEST_F(TimedPrivateScreenQml, ATimedPhotoCountsDownOnTheContainersTimeAndClosesItself) {
    data::Attachment timed = kPrivatePhoto;
    // The second option is the number of seconds to show the photo, here three.
    timed.privateOptions = data::PrivateMediaOptions{false, 3, false, false, false};
    open(true, timed);
    const auto title = [&] { return shown("private-title")->property("text").toString(); };
    EXPECT_TRUE(title().endsWith(QStringLiteral(" · 3 с"))) << title().toStdString();
    EXPECT_TRUE(shown("private-watermark")->property("text").toString().endsWith(QStringLiteral("05.03.2026")));
    // At 1999 ms one whole second has passed, so the title says 3 - 1 = 2. At 2999 ms it says 1,
    // and the last millisecond completes the third second and closes the screen.
    time.advance(1999);
    settle();
    EXPECT_TRUE(title().endsWith(QStringLiteral(" · 2 с"))) << title().toStdString();
    time.advance(1000);
    settle();
    EXPECT_TRUE(title().endsWith(QStringLiteral(" · 1 с"))) << title().toStdString();
    ASSERT_TRUE(screen());
    time.advance(1);
    EXPECT_TRUE(screenGone()) << "the countdown's end closes the screen";
    EXPECT_FALSE(holder->hasBytes());
}

}  // namespace
}  // namespace orvel::media
