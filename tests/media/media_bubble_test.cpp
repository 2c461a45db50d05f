// Attachments in message bubbles: photo sizes from the preview, which view a record gets, the file
// tile's texts, the automatic fetch of small photos.

#include <gtest/gtest.h>

#include <QThreadPool>

#include "NetFixture.h"
#include "TestImages.h"
#include "chats/payload/AttachmentVariant.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderContainer.h"
#include "core/text/AppStrings.h"
#include "design/painters/BoundedImage.h"
#include "media/api/MediaApi.h"
#include "media/api/MediaProviders.h"
#include "media/bubble/EncodedImage.h"
#include "media/bubble/MessageAttachmentModel.h"
#include "media/bubble/PhotoPrefetch.h"
#include "media/bubble/PhotoSizing.h"
#include "media/cache/MediaBytesCache.h"
#include "media/video/PlatformVideoPlayer.h"
#include "support/AwaitTask.h"
#include "support/FakeHost.h"
#include "support/FakeTime.h"

namespace orvel::media {

using data::ApiClient;
using data::Attachment;
using data::PrivateMediaOptions;

namespace {

using test::drainEvents;
using test::spinUntil;
using test::TestResponse;

// Sets attachment records on a bubble's model and compares its view, texts and sizes with expected
// values. The model reads the record together with a shared bytes cache, and follows that cache
// without being set again. Attaching the services is the step that may start a fetch or the
// player, so the record is set first. The fetch tests add a local server and a real client, while
// waits run on a fake clock that the test advances by hand.
QString previewOf(int w, int h) { return QString::fromLatin1(test::pngOf(w, h).toBase64()); }

// The size comes from the pixel counts in the preview's PNG header, fitted into 260 by 260. 16 x 9
// becomes 260 wide and 260 * 9 / 16 = 146.25 high; 1 x 10 would be 26 wide and is raised to 104.
// Valid base64 without a usable header falls back to 260 x 195, while text that isn't base64 gives
// no size at all.
TEST(PhotoSize, FromThePreviewsPngHeader) {
    struct Case {
        const char* name;
        std::optional<QString> preview;
        std::optional<QSizeF> size;
    };
    QByteArray zeroWidth = test::pngOf(4, 3);
    // A PNG keeps its width in bytes 16 to 19 and its height in 20 to 23. Hence the 23-byte case
    // below is one byte short of a complete height.
    zeroWidth[16] = zeroWidth[17] = zeroWidth[18] = zeroWidth[19] = 0;
    const Case cases[] = {
        {"16 x 9", previewOf(16, 9), QSizeF(260, 146.25)},
        {"9 x 16", previewOf(9, 16), QSizeF(146.25, 260)},
        {"1 x 10 is clamped", previewOf(1, 10), QSizeF(104, 260)},
        {"width 0", QString::fromLatin1(zeroWidth.toBase64()), QSizeF(260, 195)},
        {"a JPEG", QString::fromLatin1(QByteArray("\xFF\xD8\xFF\xE0 not a png at all, long enough").toBase64()),
         QSizeF(260, 195)},
        {"23 bytes", QString::fromLatin1(test::pngOf(16, 9).left(23).toBase64()), QSizeF(260, 195)},
        {"not base64", QStringLiteral("@@@"), std::nullopt},
        {"none", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QSizeF> size = photoBubbleSize(c.preview);
        ASSERT_EQ(size.has_value(), c.size.has_value()) << c.name;
        if (size) {
            EXPECT_DOUBLE_EQ(size->width(), c.size->width()) << c.name;
            EXPECT_DOUBLE_EQ(size->height(), c.size->height()) << c.name;
        }
    }
}

Attachment record(const QString& id, const QString& name, qint64 size, const QString& kind,
                  std::optional<QString> thumb = std::nullopt) {
    return Attachment{id, name, size, QString(), kind, std::nullopt, std::move(thumb)};
}

// The models are locals of a test body and go before the clock and cache held here. That order
// matters, as a model gets the clock as a bare pointer.
class AttachmentViewTest : public ::testing::Test {
protected:
    AttachmentViewTest() { AppStrings::setCurrent(AppStrings::russian()); }
    // Without `withApi` the model has no client, so a small photo that isn't cached stays at its
    // preview or file tile instead of being fetched.
    std::unique_ptr<MessageAttachmentModel> viewOf(const Attachment& a, std::shared_ptr<MediaApi> withApi = {}) {
        auto model = std::make_unique<MessageAttachmentModel>();
        model->setAttachment(chats::attachmentToVariant(a));
        MessageAttachmentModel::Services services;
        services.cache = cache;
        services.api = std::move(withApi);
        services.timers = &time;
        model->attachServices(std::move(services));
        return model;
    }

    test::FakeTime time;
    std::shared_ptr<MediaBytesCache> cache = std::make_shared<MediaBytesCache>();
};

// A bubble's picture decodes off the interface thread: not yet there when the bytes are set, then
// the picture of the newest bytes, never one of bytes replaced meanwhile.
TEST(EncodedImage, DecodesOffTheInterfaceThreadAndShowsTheNewestBytes) {
    EncodedImage image;
    image.setBytes(test::pngOf(40, 30));
    EXPECT_FALSE(image.decoded()) << "setting the bytes decodes nothing here";
    // Replaces the bytes before the test turns the event loop, so the first decode may still be
    // under way. A late result of it would show as a width of 40 instead of 64 below.
    image.setBytes(test::pngOf(64, 16));
    ASSERT_TRUE(test::spinUntil([&] { return image.decoded(); }));
    test::drainEvents();
    EXPECT_EQ(image.sourceWidth(), 64);
    EXPECT_EQ(image.sourceHeight(), 16);
    EXPECT_EQ(image.implicitWidth(), 64);

    image.setBytes(QByteArray("no picture"));
    EXPECT_FALSE(image.decoded()) << "the previous picture goes with its bytes";
    // Waits for the decode pool to go idle and then delivers its results; otherwise the last check
    // could pass just because the failed decode had not reported yet.
    ASSERT_TRUE(design::imageDecodeThreads().waitForDone(30000));
    test::drainEvents();
    EXPECT_FALSE(image.decoded());
}

// The private options outrank the rest: `secret` is cached and has a preview, yet its view is
// "private". For other photos cached bytes give "photo", a preview alone gives "thumb", and with
// neither the photo falls back to "file".
TEST_F(AttachmentViewTest, EachRecordGetsItsView) {
    Attachment secret = record("0000aaaa", "p.png", 10, "photo", previewOf(4, 3));
    secret.privateOptions = PrivateMediaOptions{true, 0, false, false, false};
    cache->store(QStringLiteral("0000aaaa"), test::pngOf(8, 6));
    cache->store(QStringLiteral("0000bbbb"), test::pngOf(8, 6));
    struct Case {
        Attachment attachment;
        const char* view;
    };
    const Case cases[] = {
        {secret, "private"},
        {record("0000bbbb", "p.png", 10, "photo"), "photo"},
        {record("0000cccc", "p.png", 10, "photo", previewOf(4, 3)), "thumb"},
        {record("0000dddd", "p.png", 10, "photo"), "file"},
        {record("0000eeee", "circle_7500.mp4", 10, "video"), "video"},
        {record("0000ffff", "voice_1_0.m4a", 10, "voice"), "voice"},
        {record("00001111", "a.pdf", 10, "file"), "file"},
    };
    for (const Case& c : cases) {
        auto view = viewOf(c.attachment);
        EXPECT_EQ(view->view(), QString::fromLatin1(c.view)) << c.attachment.name.toStdString();
    }
    // A private photo never hands its bytes to the bubble.
    EXPECT_TRUE(viewOf(secret)->photoBytes().isEmpty());
}

TEST_F(AttachmentViewTest, TheViewFollowsTheCache) {
    auto view = viewOf(record("0000cccc", "p.png", 10, "photo", previewOf(16, 9)));
    int changes = 0;
    QObject::connect(view.get(), &MessageAttachmentModel::changed, [&] { ++changes; });
    EXPECT_EQ(view->view(), QStringLiteral("thumb"));
    EXPECT_DOUBLE_EQ(view->thumbHeight(), 146.25);
    // No events are turned before the next check, so the model has to take up the change within
    // the store call itself.
    cache->store(QStringLiteral("0000cccc"), test::pngOf(16, 9));
    EXPECT_EQ(view->view(), QStringLiteral("photo"));
    EXPECT_GT(changes, 0);
    cache->clear();
    EXPECT_EQ(view->view(), QStringLiteral("thumb"));
}

// For kind "file" the title is the name, and the subtitle starts with a type read from the name's
// ending, or with a general word when there is none, as in README. A photo without preview or
// bytes gets a fixed title, and its subtitle starts directly with the size.
TEST_F(AttachmentViewTest, FileTileTexts) {
    struct Case {
        Attachment attachment;
        const char* title;
        const char* subtitleStart;
        const char* button;
    };
    const Case cases[] = {
        {record("0000aaaa", "Report.PDF", 1200000, "file"), "Report.PDF", "PDF · ", "Открыть"},
        {record("0000bbbb", "photo.png", 2048, "file"), "photo.png", "Фото · ", "Открыть"},
        {record("0000cccc", "README", 10, "file"), "README", "Файл · ", "Открыть"},
        {record("0000dddd", "p.jpg", 2048, "photo"), "Фото", "2", "Показать"},
    };
    for (const Case& c : cases) {
        auto view = viewOf(c.attachment);
        EXPECT_EQ(view->tileTitle(), QString::fromUtf8(c.title));
        EXPECT_TRUE(view->tileSubtitle().startsWith(QString::fromUtf8(c.subtitleStart)))
            << view->tileSubtitle().toStdString();
        EXPECT_EQ(view->tileButton(), QString::fromUtf8(c.button));
    }
    EXPECT_NE(viewOf(cases[0].attachment)->kindColor(), viewOf(cases[2].attachment)->kindColor());
}

// The name of a round video carries its length in milliseconds: circle_7500.mp4 is 7.5 s and shows
// as 0:07, cut off and not rounded. clip.mp4 carries no length and shows 0:00.
TEST_F(AttachmentViewTest, VideoLabels) {
    auto round = viewOf(record("0000aaaa", "circle_7500.mp4", 5, "video"));
    EXPECT_TRUE(round->roundVideo());
    EXPECT_EQ(round->videoLabel(), QStringLiteral("0:07"));
    auto plain = viewOf(record("0000bbbb", "clip.mp4", 2048, "video"));
    EXPECT_FALSE(plain->roundVideo());
    EXPECT_TRUE(plain->videoLabel().startsWith(QStringLiteral("0:00  ")));
}

// Attaching asks for the player when a round video is small enough or already cached: 5 MiB
// passes, 25 MiB passes only with its bytes in the cache. The queue works apart from this, so
// naming a view's id asks for it to be opened in all three cases.
TEST_F(AttachmentViewTest, VideoTilesStartThePlayerServiceOnlyForPlayableSizesAndFollowTheQueue) {
    struct Case {
        const char* name;
        qint64 size;
        bool cached;
        bool starts;
    };
    const Case cases[] = {{"25 MiB, not cached", 25LL << 20, false, false},
                          {"25 MiB, cached", 25LL << 20, true, true},
                          {"5 MiB", 5LL << 20, false, true}};
    auto coordinator = std::make_shared<RoundVideoCoordinator>();
    for (const Case& c : cases) {
        // The two 25 MiB cases get the ids 00000025 and 00000025c; with one id they would share a
        // cache entry.
        const QString id =
            QStringLiteral("0000%1").arg(int(c.size >> 20), 4, 10, QLatin1Char('0')) + (c.cached ? "c" : "");
        if (c.cached) cache->store(id, QByteArray("v"));
        int starts = 0;
        auto view = std::make_unique<MessageAttachmentModel>();
        view->setAttachment(chats::attachmentToVariant(record(id, "circle_1500.mp4", c.size, "video")));
        MessageAttachmentModel::Services services;
        services.cache = cache;
        services.timers = &time;
        services.ensureVideoPlayer = [&] { ++starts; };
        services.coordinator = coordinator;
        view->attachServices(std::move(services));
        EXPECT_EQ(starts, c.starts ? 1 : 0) << c.name;

        int opened = 0;
        QObject::connect(view.get(), &MessageAttachmentModel::openRequested, [&] { ++opened; });
        coordinator->setIds(id, std::nullopt);
        EXPECT_EQ(opened, 1) << c.name;
        coordinator->setIds(std::nullopt, std::nullopt);
    }
    // An ordinary video ignores the queue.
    auto plain = std::make_unique<MessageAttachmentModel>();
    plain->setAttachment(chats::attachmentToVariant(record("0000abcd", "clip.mp4", 10, "video")));
    MessageAttachmentModel::Services services;
    services.timers = &time;
    services.coordinator = coordinator;
    plain->attachServices(std::move(services));
    int opened = 0;
    QObject::connect(plain.get(), &MessageAttachmentModel::openRequested, [&] { ++opened; });
    coordinator->setIds(QStringLiteral("0000abcd"), std::nullopt);
    EXPECT_EQ(opened, 0);
}

// FakeHost speaks for the platform's end of the channel. A "done" runs the callback when it is a
// map whose id is being waited for, and it then takes that id off the list; the id may also arrive
// as a double, as 7.0 does.
TEST(VideoChannel, DoneCompletesOnlyWhatWaitsAndPipReadsExactlyTrue) {
    engine::EngineMessenger messenger;
    test::FakeHost host(messenger, QStringLiteral("orvel/video"));
    PlatformVideoPlayer player(messenger.appSide());
    std::vector<bool> pip;
    QObject::connect(&player, &VideoPlayerBackend::pictureInPicture, [&](bool on) { pip.push_back(on); });
    int done = 0;
    player.waitFor(7, [&] { ++done; });
    using engine::EncodableMap;
    using engine::EncodableValue;
    host.callApp(QStringLiteral("done"), EncodableMap{{EncodableValue("id"), EncodableValue(int64_t(8))}});
    EXPECT_EQ(done, 0);
    host.callApp(QStringLiteral("done"), EncodableValue(int64_t(7)));  // not a map
    EXPECT_EQ(done, 0);
    host.callApp(QStringLiteral("done"), EncodableMap{{EncodableValue("id"), EncodableValue(7.0)}});
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(player.waiting(7));
    host.callApp(QStringLiteral("pip"), EncodableMap{{EncodableValue("on"), EncodableValue(true)}});
    // A number isn't the boolean true and reports false. The bare value after it isn't a map and
    // reports nothing, so three calls leave two entries.
    host.callApp(QStringLiteral("pip"), EncodableMap{{EncodableValue("on"), EncodableValue(int64_t(1))}});
    host.callApp(QStringLiteral("pip"), EncodableValue(true));
    EXPECT_EQ(pip, (std::vector<bool>{true, false}));
}

// The limit is inclusive: 5 * 1024 * 1024 = 5242880 bytes are fetched, 5242881 are not. An earlier
// request (second argument) or a missing service (third) also prevents the fetch.
TEST(PhotoPrefetchRule, AtMostFiveMebibytesOnceWithAService) {
    const Attachment exact = record("0000aaaa", "p.png", 5 * 1024 * 1024, "photo");
    Attachment over = exact;
    over.size += 1;
    EXPECT_TRUE(shouldPrefetchPhoto(exact, false, true));
    EXPECT_FALSE(shouldPrefetchPhoto(over, false, true));
    EXPECT_FALSE(shouldPrefetchPhoto(exact, true, true));
    EXPECT_FALSE(shouldPrefetchPhoto(exact, false, false));
}

// Its viewOf hides the inherited one and attaches through a provider container instead of handing
// the services over directly. `api` is built from `server` and `kit`, so it has to be declared
// after them.
class PrefetchTest : public AttachmentViewTest {
protected:
    test::TestBackend server;
    test::ClientKit kit;
    std::shared_ptr<MediaApi> api =
        std::make_shared<MediaApi>(std::shared_ptr<ApiClient>(kit.client(server.httpsOrigin(), 300000)));
    int gets(const QByteArray& path) { return int(server.http().requestsTo(path).size()); }
    // The bubble as QML attaches it: to a container with this cache, this media client and `time`.
    std::unique_ptr<MessageAttachmentModel> viewOf(const Attachment& a, std::shared_ptr<MediaApi> withApi) {
        // The fixture keeps the container because the model is attached to it by reference and
        // outlives this call.
        containers.push_back(std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            mediaBytesCacheProvider.overrideWithValue(cache), mediaApiProvider.overrideWithValue(std::move(withApi)),
            timersProvider.overrideWithValue(&time)}));
        auto model = std::make_unique<MessageAttachmentModel>();
        model->setAttachment(chats::attachmentToVariant(a));
        model->attach(*containers.back());
        return model;
    }
    std::vector<std::unique_ptr<ProviderContainer>> containers;
};

TEST_F(PrefetchTest, ASmallPhotoFetchesItselfOnceIntoTheCache) {
    const QByteArray png = test::pngOf(16, 9);
    server.http().route("GET", "/media/v1/files/0000aaaa",
                        [&](const test::RecordedRequest& r) { return TestResponse::rangedFile(r, png); });
    server.http().route("POST", "/media/v1/files/0000aaaa/got", TestResponse::text(204, ""));
    auto view = viewOf(record("0000aaaa", "p.png", png.size(), "photo", previewOf(16, 9)), api);
    // Already true before the answer can arrive: the mark is set when the fetch starts, and it
    // outlasts the eviction below.
    EXPECT_TRUE(view->photoRequested());
    ASSERT_TRUE(spinUntil([&] { return view->view() == u"photo"; }));
    EXPECT_EQ(cache->lookup(QStringLiteral("0000aaaa")), png);

    // Evicted again: the preview returns and nothing is fetched anew.
    cache->clear();
    drainEvents();
    EXPECT_EQ(view->view(), QStringLiteral("thumb"));
    EXPECT_EQ(gets("/media/v1/files/0000aaaa"), 1);
}

// A wait follows each failed attempt and doubles from 1000 ms to 2000 and 4000. The third failure
// starts one too, but no fourth request follows when it ends.
TEST_F(PrefetchTest, ThreeAttemptsOneTwoAndFourSecondsApart) {
    server.http().route("GET", "/media/v1/files/0000bbbb", TestResponse::json(500, {{"error", "boom"}}));
    auto view = viewOf(record("0000bbbb", "p.png", 10, "photo", previewOf(4, 3)), api);
    // Waits for the timer as well as the request, because the server counts a request before the
    // client has handled its answer and started the wait.
    ASSERT_TRUE(spinUntil([&] { return gets("/media/v1/files/0000bbbb") == 1 && time.pendingTimers() == 1; }));
    EXPECT_EQ(time.nextDueIn(), 1000);
    time.advance(1000);
    ASSERT_TRUE(spinUntil([&] { return gets("/media/v1/files/0000bbbb") == 2 && time.pendingTimers() == 1; }));
    EXPECT_EQ(time.nextDueIn(), 2000);
    time.advance(2000);
    ASSERT_TRUE(spinUntil([&] { return gets("/media/v1/files/0000bbbb") == 3 && time.pendingTimers() == 1; }));
    EXPECT_EQ(time.nextDueIn(), 4000);
    time.advance(4000);
    drainEvents();
    EXPECT_EQ(gets("/media/v1/files/0000bbbb"), 3);
    EXPECT_EQ(view->view(), QStringLiteral("thumb"));
}

TEST_F(PrefetchTest, APhotoArrivingAfterTheBubbleWentIsDropped) {
    TestResponse held = TestResponse::text(200, "PNGBYTES", "application/octet-stream");
    held.holdHead = true;
    server.http().route("GET", "/media/v1/files/0000cccc", held);
    server.http().route("POST", "/media/v1/files/0000cccc/got", TestResponse::text(204, ""));
    auto view = viewOf(record("0000cccc", "p.png", 8, "photo", previewOf(4, 3)), api);
    ASSERT_TRUE(spinUntil([&] { return gets("/media/v1/files/0000cccc") == 1; }));
    view.reset();
    server.http().releaseHeld();
    // This acknowledgement shows that the client did receive the bytes. Without waiting for it, an
    // empty cache could just mean that the answer was still on its way.
    ASSERT_TRUE(spinUntil([&] { return !server.http().requestsTo("/media/v1/files/0000cccc/got").isEmpty(); }));
    drainEvents();
    EXPECT_FALSE(cache->lookup(QStringLiteral("0000cccc")));
}

}  // namespace
}  // namespace orvel::media
