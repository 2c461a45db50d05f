// The media screens offscreen through real input: the voice bubble's buttons and waveform, the
// viewer's keys, arrows and pages, the file page's preview.

#include <gtest/gtest.h>

#include <QTest>

#include "TestImages.h"
#include "chats/payload/AttachmentVariant.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "core/text/AppStrings.h"
#include "media/cache/MediaBytesCache.h"
#include "media/viewer/MediaViewerModel.h"
#include "media/voice/MediaPlayerBackend.h"
#include "media/voice/MediaPlayerController.h"
#include "media/voice/PlatformMediaPlayer.h"
#include "support/FakeTime.h"
#include "support/QmlHarness.h"

// Shows the real QML screens in a window and drives them with clicks and keys, while sound, time
// and file bytes come from the fixture. Each test puts bytes in the cache, builds its QML under a
// provider scope that replaces the player backend, cache, timers and clock, then acts and reads
// item texts or the backend's records. Viewer tests mostly create the model themselves and hand it
// to the screen; one goes through openMediaViewer and the scope's container instead. The scope has
// to be attached before the QML is created and must outlive the items built under it.
extern void qml_register_types_Orvel_Media();
extern void qml_register_types_Orvel_Design();
extern void qml_register_types_Orvel_Core();

namespace orvel::media {
namespace {

using test::drainEvents;
using test::spinUntil;

// Stands in for the player: it makes no sound, accepts every command and records plays, seeks and
// pauses for the tests to count.
class QuietBackend : public MediaPlayerBackend {
public:
    // Reports success without waiting and drops the bytes. Only the id and the starting position
    // are kept.
    QCoro::Task<bool> play(QString id, QByteArray, qint64 from, double) override {
        plays.push_back(id);
        froms.push_back(from);
        co_return true;
    }
    void pause() override { ++pauses; }
    void seek(qint64 ms) override { seeks.push_back(ms); }
    void setSpeed(double) override {}
    // The position does not advance by itself; it is whatever the test last put in positionMs.
    QCoro::Task<MediaPosition> position() override { co_return MediaPosition{positionMs, true, 0}; }
    qint64 positionMs = 0;
    std::vector<QString> plays;
    std::vector<qint64> froms;
    std::vector<qint64> seeks;
    int pauses = 0;
};

// Keeps the backend, cache and time that the QML works with, so a test can set them up beforehand
// and inspect them afterwards.
class MediaScreens : public ::testing::Test, protected test::QmlHarness {
protected:
    MediaScreens() {
        // Taking the addresses makes the linker keep the QML type registrations of static modules,
        // which nothing else here refers to. Volatile stops the compiler from dropping the unused
        // reads, without which the imports could fail.
        [[maybe_unused]] volatile auto media = &qml_register_types_Orvel_Media;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto core = &qml_register_types_Orvel_Core;
        // The expected texts, such as "1 из 3", are Russian, so the language is fixed rather than
        // left to the machine.
        AppStrings::setCurrent(AppStrings::russian());
    }
    void TearDown() override {
        // The order matters: the window goes first, then objects waiting in deleteLater are
        // destroyed by sending their events by hand, and only then the scope they may still use.
        close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scope.reset();
    }
    // Returns false when the QML does not load or the window does not show, so callers assert on
    // it before touching any item. The body is only the root element, since the imports are put in
    // front of it here.
    bool build(const QByteArray& body, const QVariantMap& properties, QSize size) {
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            mediaPlayerBackendProvider.overrideWithValue(std::shared_ptr<MediaPlayerBackend>(backend)),
            mediaBytesCacheProvider.overrideWithValue(cache), timersProvider.overrideWithValue(&time),
            clockProvider.overrideWithValue(std::function<QDateTime()>([this] { return time.now(); }))});
        // Attached before the items are created, so bindings that run during creation already find
        // the overrides.
        scope->attachTo(qml().rootContext());
        if (!create("import QtQuick\nimport Orvel.Design\nimport Orvel.Media\n" + body, properties)) return false;
        return show(size);
    }
    // An item that is absent or hidden reads as "<missing>", which a failed comparison shows apart
    // from an empty text.
    QString textOf(const char* name) {
        QQuickItem* item = visible(name);
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }

    // A bubble of a cached voice message of 1:05, "0000aaaa".
    bool buildVoiceBubble() {
        // The attachment has no duration field; the length comes from the file name. 65000 ms is
        // 65 seconds, shown as 1:05.
        const data::Attachment voice{QStringLiteral("0000aaaa"),
                                     QStringLiteral("voice_65000_0f0f.m4a"),
                                     4,
                                     QString(),
                                     QStringLiteral("voice"),
                                     std::nullopt,
                                     std::nullopt};
        // Stored under the attachment's id before the bubble is built, so pressing play needs no
        // download.
        cache->store(voice.id, QByteArray("AAAA"));
        return build("VoiceMessageBubble { width: 320; chatId: \"chat\"; messageId: \"m1\" }",
                     {{QStringLiteral("attachment"), chats::attachmentToVariant(voice)}}, {360, 120});
    }
    // The viewer's services on `time`.
    MediaViewerModel::Services viewerServices() {
        // Only the cache and the clock are filled in; the pages shown with these services live on
        // cached bytes.
        MediaViewerModel::Services services;
        services.cache = cache;
        services.now = [this] { return time.now(); };
        return services;
    }

    // A fixed start, so day names and times come out the same on every run. Timers on it move only
    // when a test advances it.
    test::FakeTime time{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
    std::shared_ptr<QuietBackend> backend = std::make_shared<QuietBackend>();
    std::shared_ptr<MediaBytesCache> cache = std::make_shared<MediaBytesCache>();
    // Declared last because it holds a raw pointer to the time and a clock callback into the
    // fixture, so it must go before them.
    std::unique_ptr<ProviderScope> scope;
};

TEST_F(MediaScreens, VoiceBubblePlaysPausesSeeksAndChangesSpeed) {
    ASSERT_TRUE(buildVoiceBubble());
    EXPECT_EQ(textOf("voice-time-0000aaaa"), QStringLiteral("1:05"));
    ASSERT_TRUE(visible("voice-unheard-0000aaaa"));
    QQuickItem* play = visible("voice-play-0000aaaa");
    ASSERT_TRUE(play);
    click(play);
    // Play starts asynchronously. The record in the backend shows that the click got through, and
    // the label is read only after the remaining events have run.
    ASSERT_TRUE(spinUntil([&] { return backend->plays.size() == 1; }));
    drainEvents();
    settle();
    EXPECT_FALSE(visible("voice-unheard-0000aaaa"));
    EXPECT_EQ(textOf("voice-time-0000aaaa"), QStringLiteral("0:00 / 1:05"));

    // A tap at the middle of the waveform seeks the playing message there.
    QQuickItem* wave = visible("voice-wave-0000aaaa");
    ASSERT_TRUE(wave);
    // Half of 65000 is 32500. The margin of 800 absorbs pixel rounding: even across the bubble's
    // full 320 width, one pixel is about 203 ms.
    pointer->click(centre(wave));
    settle();
    ASSERT_EQ(backend->seeks.size(), 1u);
    EXPECT_NEAR(double(backend->seeks[0]), 32500, 800);

    QQuickItem* speed = visible("voice-speed-0000aaaa");
    ASSERT_TRUE(speed);
    // Two presses lead to 2×. The backend ignores speed, so the label reflects the player's own
    // state.
    click(speed);
    click(speed);
    drainEvents();
    settle();
    // The name belongs to the button, so the text is read from its child item.
    EXPECT_EQ(speed->findChild<QQuickItem*>()->property("text").toString(), QStringLiteral("2×"));

    click(play);  // pause
    drainEvents();
    EXPECT_EQ(backend->pauses, 1);
}

// The playing message's position is asked for on the container's timers, every 200 ms.
TEST_F(MediaScreens, ThePlayingPositionFollowsTheContainersTimers) {
    ASSERT_TRUE(buildVoiceBubble());
    click(visible("voice-play-0000aaaa"));
    // Waits for the timer as well as the play, because the first poll may be armed only after the
    // backend has accepted the message.
    ASSERT_TRUE(spinUntil([&] { return backend->plays.size() == 1 && time.pendingTimers() == 1; }));
    EXPECT_EQ(time.nextDueIn(), kPositionPollMs);

    // Changing the field alone shows nothing; the label moves to 0:10 when advancing the time
    // fires the poll that reads it.
    backend->positionMs = 10'000;
    time.advance(kPositionPollMs);
    ASSERT_TRUE(spinUntil([&] { return textOf("voice-time-0000aaaa") == u"0:10 / 1:05"; }))
        << textOf("voice-time-0000aaaa").toStdString();
    EXPECT_EQ(time.pendingTimers(), 1) << "the next poll";
}

// The viewer opened from an item tells the day on the container's clock.
TEST_F(MediaScreens, TheOpenedViewerDatesItsPageByTheContainersClock) {
    const QString id = QStringLiteral("00000001");
    cache->store(id, test::pngOf(16, 9));
    Gallery gallery;
    // The item is dated 4 March 2026, 10:00, one day before the fake now. By the machine's clock
    // it would generally not be "yesterday".
    gallery.items.push_back(ViewerItem{data::Attachment{id, QStringLiteral("p.png"), 10, QString(),
                                                        QStringLiteral("photo"), std::nullopt, std::nullopt},
                                       QString(), QStringLiteral("Анна"), time.now().addDays(-1),
                                       QStringLiteral("chat"), QStringLiteral("m1")});
    // The viewer opens from an item inside a page stack, so a bare page named "chat" serves as the
    // starting point.
    ASSERT_TRUE(build("PageStackView { initialPage: Component { Item { objectName: \"chat\" } } }", {}, {800, 600}));
    openMediaViewer(item("chat"), scope->container(), gallery);
    settle();
    // Searched from the window's content item, so the line is found wherever in the window the
    // viewer was placed.
    QQuickItem* line = findIn(window->contentItem(), QStringLiteral("viewer-time"), true);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("Вчера, 10:00"));
}

TEST_F(MediaScreens, ViewerPagesWithKeysAndArrowsAndClosesOnEscape) {
    Gallery gallery;
    for (int i = 0; i < 3; ++i) {
        const QString id = QStringLiteral("0000000%1").arg(i);
        cache->store(id, test::pngOf(16, 9));
        gallery.items.push_back(ViewerItem{data::Attachment{id, QStringLiteral("p%1.png").arg(i), 10, QString(),
                                                            QStringLiteral("photo"), std::nullopt, std::nullopt},
                                           QString(), QStringLiteral("Анна"), std::nullopt, QStringLiteral("chat"),
                                           QStringLiteral("m%1").arg(i)});
    }
    gallery.index = 0;
    auto* viewer = new MediaViewerModel(gallery, viewerServices());
    // The wrapping item passes the model on through an alias, so it is set as an initial property
    // of the root.
    ASSERT_TRUE(build("Item { property alias viewer: v.viewer; MediaViewer { id: v } }",
                      {{QStringLiteral("viewer"), QVariant::fromValue(viewer)}}, {800, 600}));
    // The root exists only after the build. From here it owns the model, which is deleted along
    // with it.
    viewer->setParent(root);
    // Key events go to the item with focus, so the viewer needs it before the keys below can reach
    // it.
    root->childItems().front()->forceActiveFocus();
    settle();
    EXPECT_EQ(textOf("viewer-counter"), QStringLiteral("1 из 3"));
    EXPECT_FALSE(visible("viewer-previous"));
    // The photo may appear later than the page itself, so it is waited for.
    ASSERT_TRUE(spinUntil([&] { return visible("viewer-photo-00000000") != nullptr; }));

    // If Left wrapped round to the last page, Right would not end on index 1. The one check below
    // therefore covers both keys.
    QTest::keyClick(window.get(), Qt::Key_Left);  // nothing before the first
    QTest::keyClick(window.get(), Qt::Key_Right);
    settle();
    EXPECT_EQ(viewer->index(), 1);
    EXPECT_EQ(textOf("viewer-counter"), QStringLiteral("2 из 3"));
    click(visible("viewer-next"));
    EXPECT_EQ(viewer->index(), 2);
    EXPECT_FALSE(visible("viewer-next"));
    QTest::keyClick(window.get(), Qt::Key_Right);  // nothing after the last
    settle();
    EXPECT_EQ(viewer->index(), 2);

    // A tap on the photo hides the bars, and with them the arrows.
    pointer->click(QPointF(400, 300));
    // On the last page the previous arrow would normally be there, so its absence below comes from
    // the hidden bars and not from the index.
    ASSERT_TRUE(spinUntil([&] { return !viewer->chromeVisible(); }));
    settle();
    EXPECT_FALSE(visible("viewer-previous"));

    bool closed = false;
    QObject::connect(viewer, &MediaViewerModel::closing, [&] { closed = true; });
    // The key is delivered before keyClick returns, so the flag can be checked without waiting.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(closed);
}

TEST_F(MediaScreens, ANarrowViewerHasNoSideArrows) {
    Gallery gallery;
    for (int i = 0; i < 2; ++i)
        gallery.items.push_back(ViewerItem{data::Attachment{QStringLiteral("0000000%1").arg(i), "a.pdf", 10, QString(),
                                                            QStringLiteral("file"), std::nullopt, std::nullopt},
                                           {},
                                           {},
                                           std::nullopt,
                                           QStringLiteral("chat"),
                                           QStringLiteral("m")});
    auto* viewer = new MediaViewerModel(gallery, viewerServices());
    // The window is 600 wide instead of 800; two pages are there to move between, yet no arrow is
    // offered.
    ASSERT_TRUE(build("Item { property alias viewer: v.viewer; MediaViewer { id: v } }",
                      {{QStringLiteral("viewer"), QVariant::fromValue(viewer)}}, {600, 600}));
    viewer->setParent(root);
    settle();
    EXPECT_FALSE(visible("viewer-next"));
    EXPECT_EQ(textOf("viewer-file-name"), QStringLiteral("a.pdf"));
}

TEST_F(MediaScreens, ATextFilePageShowsItsPreview) {
    const data::Attachment text{QStringLiteral("0000abcd"),
                                QStringLiteral("notes.txt"),
                                3,
                                QString(),
                                QStringLiteral("file"),
                                std::nullopt,
                                std::nullopt};
    // 0xC0 never occurs in valid UTF-8, so the text has to be read another way: in Windows-1251
    // these three bytes are "Абв".
    cache->store(text.id, QByteArray("\xC0\xE1\xE2"));
    Gallery gallery;
    gallery.items.push_back(ViewerItem{text, {}, {}, std::nullopt, QStringLiteral("chat"), QStringLiteral("m")});
    auto* viewer = new MediaViewerModel(gallery, viewerServices());
    ASSERT_TRUE(build("Item { property alias viewer: v.viewer; MediaViewer { id: v } }",
                      {{QStringLiteral("viewer"), QVariant::fromValue(viewer)}}, {800, 600}));
    viewer->setParent(root);
    settle();
    EXPECT_EQ(textOf("viewer-text-preview"), QStringLiteral("Абв"));
    // With a single item there is nothing to count.
    EXPECT_FALSE(visible("viewer-counter"));
}

}  // namespace
}  // namespace orvel::media
