// Attachments in the chat's own message list: the chats' rows with the media area's attachment view
// in their slot, each kind in its row and on its side, opened through real clicks and keys.

#include <gtest/gtest.h>

#include <QQmlPropertyMap>
#include <QTest>

#include "ChatsBackendKit.h"
#include "DesktopFilesKit.h"
#include "RepositoryKit.h"
#include "TestImages.h"
#include "chats/conversation/MessageListModel.h"
#include "chats/listing/ChatListProviders.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/hooks/AreaInstall.h"
#include "core/providers/ProviderScope.h"
#include "core/text/AppStrings.h"
#include "design/motion/PageStack.h"
#include "design/theme/OrvelTheme.h"
#include "media/MediaArea.h"
#include "media/cache/MediaBytesCache.h"
#include "media/cache/OwnFiles.h"
#include "media/private/ScreenGuard.h"
#include "media/viewer/MediaViewerModel.h"
#include "media/voice/MediaPlayerBackend.h"
#include "media/voice/MediaPlayerController.h"
#include "media/voice/PlatformMediaPlayer.h"
#include "shell/desktop/AppShortcuts.h"
#include "support/FakeTime.h"
#include "support/QmlHarness.h"
#include "support/QuickFinders.h"
#include "support/SettingsKit.h"
#include "support/TestBackendMedia.h"

// Shows a chat's message list in a real window and drives it with clicks and keys, from the row to
// the screen that opens over it. Providers are overridden with kits and recording fakes, six
// messages are put into the list's model, and the list is loaded as a page of a navigator. Each
// attachment has its bytes in a chosen place: the memory cache, the user's own files, the server
// or nowhere, which decides what a click has to do. Waits turn the event loop until an item
// appears or goes. The window is closed before the providers it reads from are released.
extern void qml_register_types_Orvel_Media();
extern void qml_register_types_Orvel_Chats();
extern void qml_register_types_Orvel_Design();
extern void qml_register_types_Orvel_Core();

namespace orvel::media {

using data::Attachment;
using data::ChatMessage;
using data::MessageStatus;
using data::PrivateMediaOptions;

namespace {

using test::spinUntil;

// Plays nothing and records what it was asked to play.
class SilentBackend : public MediaPlayerBackend {
public:
    // Finishes without suspending, so the id is recorded as soon as playing is asked for.
    QCoro::Task<bool> play(QString id, QByteArray, qint64, double) override {
        plays.push_back(id);
        co_return true;
    }
    void pause() override {}
    void seek(qint64) override {}
    void setSpeed(double) override {}
    QCoro::Task<MediaPosition> position() override { co_return MediaPosition{0, true, 0}; }
    std::vector<QString> plays;
};

// Reports the screen as blocked and not captured, so the private photo may be shown. The count of
// disables tells whether the protection was released again, and how often.
class InForceGuard : public ScreenGuard {
public:
    QCoro::Task<GuardLevel> enableScreenGuard() override { co_return GuardLevel::blocked; }
    QCoro::Task<> disableScreenGuard() override {
        ++disables;
        co_return;
    }
    QCoro::Task<bool> isScreenCaptured() override { co_return false; }
    int disables = 0;
};

Attachment attachment(const char* id, const char* name, qint64 size, const char* kind,
                      std::optional<PrivateMediaOptions> options = std::nullopt,
                      std::optional<QString> preview = std::nullopt) {
    return Attachment{
        QString::fromUtf8(id), QString::fromUtf8(name), size, QString(), QString::fromUtf8(kind), options, preview};
}

QString rowPreviewOf(int width, int height) { return QString::fromLatin1(test::pngOf(width, height).toBase64()); }

// The author decides the side of the row, as "me" is the signed-in user. `minute` sets the time
// after 10:00 on one fixed day, which keeps the rows in order.
ChatMessage message(const char* id, const char* author, Attachment a, int minute) {
    ChatMessage m;
    m.id = QString::fromUtf8(id);
    m.chatId = QStringLiteral("dm:ann:me");
    m.authorId = QString::fromUtf8(author);
    m.sentAt = data::DbDateTime::fromQDateTime(QDateTime(QDate(2025, 3, 2), QTime(10, minute)));
    m.status = MessageStatus::read;
    m.attachment = std::move(a);
    return m;
}

class ChatRowsQml : public ::testing::Test, protected test::QmlHarness {
protected:
    ChatRowsQml() {
        // Naming the registration functions through volatile variables keeps the linker from
        // dropping them from static libraries; without them the QML imports would not find their
        // types.
        [[maybe_unused]] volatile auto media = &qml_register_types_Orvel_Media;
        [[maybe_unused]] volatile auto chats = &qml_register_types_Orvel_Chats;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto core = &qml_register_types_Orvel_Core;
        AppStrings::setCurrent(AppStrings::russian());
        AreaInstall install;
        installMediaArea(install);
    }
    void SetUp() override {
        // The theme is one instance for the whole process, so TearDown has to switch this back for
        // the tests that follow.
        design::OrvelTheme::instance()->setReducedMotion(true);
        std::vector<ProviderOverride> o = kit.overrides();
        o.push_back(mediaBytesCacheProvider.overrideWithValue(cache));
        o.push_back(mediaPlayerBackendProvider.overrideWithValue(std::shared_ptr<MediaPlayerBackend>(player)));
        o.push_back(screenGuardProvider.overrideWithValue(std::shared_ptr<ScreenGuard>(guard)));
        o.push_back(chats::chatRepositoryProvider.overrideWithValue(repo.repo));
        o.push_back(settings.override());
        o.push_back(ownFilesProvider.overrideWithValue(ownFiles));
        o.push_back(chats::attachmentSourceProvider.overrideWithValue(files.files));
        scope = std::make_unique<ProviderScope>(std::move(o));
        test::signIn(scope->container(), "me");
        cache->store(QStringLiteral("0000a001"), test::pngOf(16, 9));
        // Four bytes, matching the size in the message below, so the voice row can play without a
        // download.
        cache->store(QStringLiteral("0000c003"), QByteArray("AAAA"));
        // The user's own photo and text file are on this computer only, as after a restart.
        ownFiles->keep(QStringLiteral("0000e005"), test::pngOf(9, 16));
        // These bytes are a Russian text in Windows-1251 and not valid UTF-8, so the preview has
        // to recognise the encoding.
        ownFiles->keep(QStringLiteral("0000f006"), QByteArray("\xC0\xE1\xE2"));
        // The private photo is put on the server alone; opening its chip therefore needs a
        // download that can be counted.
        media.addFile(QStringLiteral("0000d004"), test::pngOf(8, 6));

        std::vector<ChatMessage> messages;
        messages.push_back(
            message("m1", "ann", attachment("0000a001", "a.png", 70, "photo", std::nullopt, rowPreviewOf(16, 9)), 1));
        messages.push_back(message("m2", "ann", attachment("0000b002", "Report.PDF", 1200000, "file"), 2));
        messages.push_back(message("m3", "ann", attachment("0000c003", "voice_65000_0f0f.m4a", 4, "voice"), 3));
        messages.push_back(message("m4", "ann",
                                   attachment("0000d004", "p.png", test::pngOf(8, 6).size(), "photo",
                                              PrivateMediaOptions{false, 0, false, false, true}),
                                   4));
        messages.push_back(
            message("m5", "me", attachment("0000e005", "mine.png", 70, "photo", std::nullopt, rowPreviewOf(9, 16)), 5));
        messages.push_back(message("m6", "me", attachment("0000f006", "notes.txt", 3, "file"), 6));
        // A fixed noon on the day of the messages keeps the list's dates independent of the day
        // the test runs.
        model.setNow(QDateTime(QDate(2025, 3, 2), QTime(12, 0)));
        model.setMessages(std::make_shared<const std::vector<ChatMessage>>(std::move(messages)),
                          chats::MessageRows::Inputs{QStringLiteral("me"), 0, false, {}});
        screen.insert(QStringLiteral("messages"), QVariant::fromValue(static_cast<QObject*>(&model)));
        screen.insert(QStringLiteral("chatId"), QStringLiteral("dm:ann:me"));
        screen.insert(QStringLiteral("texts"),
                      QVariantMap{{QStringLiteral("unread"), QStringLiteral("Непрочитанные")},
                                  {QStringLiteral("jumpToLatest"), QStringLiteral("К последним сообщениям")}});

        repo.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
        repo.addChat(QStringLiteral("dm:bob:me"), QStringLiteral("Борис"), QStringLiteral("bob"));
        // The chat list is loaded, as the home beside or under the chat keeps it.
        chatList = scope->container().listen(
            chats::chatListStreamProvider,
            [](const std::optional<AsyncValue<std::vector<data::ChatSummary>>>&,
               const AsyncValue<std::vector<data::ChatSummary>>&) {},
            true);

        // The root context needs the scope before the page is created, as its items look up their
        // providers while they load.
        scope->attachTo(qml().rootContext());
        // The list as a page of the window's navigator, as the program shows a chat.
        ASSERT_TRUE(
            create("import QtQuick\nimport Orvel.Design\nimport Orvel.Chats\n"
                   "PageStackView { id: nav; property var screen\n"
                   "  initialPage: Component { ChatMessageList { screen: nav.screen } } }\n",
                   {{QStringLiteral("screen"), QVariant::fromValue(static_cast<QObject*>(&screen))}},
                   QUrl(QStringLiteral("qrc:/test/Rows.qml"))));
        ASSERT_TRUE(show({480, 900}));
        // Esc as the shell takes it, before any item: what is on top first, then the open chat.
        shell::ShortcutHooks keys;
        keys.closeChat = [this] {
            if (design::PageStack::dismissTopModal()) return true;
            ++chatCloses;
            return true;
        };
        shortcuts = std::make_unique<shell::AppShortcuts>(std::move(keys));
        window->installEventFilter(shortcuts.get());
    }
    // Also runs after a failed SetUp, so the window may be missing. The order matters: stop the
    // viewer's downloads, close the window, flush the deferred deletes, and release the scope
    // last. Items deleted later would otherwise reach for providers that are already gone.
    void TearDown() override {
        if (window) window->removeEventFilter(shortcuts.get());
        // A viewer left open stops its downloads before the backend goes.
        if (QQuickItem* viewer = window ? item("media-viewer", window->contentItem()) : nullptr)
            if (auto* model = viewer->property("viewer").value<MediaViewerModel*>()) model->closeMediaViewer();
        close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scope.reset();
        design::OrvelTheme::instance()->setReducedMotion(false);
    }
    // Searches inside one row, so equal names elsewhere can't match. It gives null for a missing
    // row as well as for a missing item, which is why a check for absence first needs proof that
    // the row is there.
    QQuickItem* inRow(const char* row, const char* name) {
        QQuickItem* r = visible(row);
        return r ? visible(name, r) : nullptr;
    }
    // The first photo's row, once the list has made it (rows may come a turn of the event loop later).
    QQuickItem* firstPhoto() {
        QQuickItem* photo = nullptr;
        // The outcome of the wait is dropped on purpose: on a timeout `photo` is still null, and
        // the callers test for that.
        spinUntil([&] { return (photo = inRow("row-m1", "open-photo-0000a001")) != nullptr; });
        return photo;
    }
    // Overlays (viewer, private screen) stand over the window's content, beside the list.
    QQuickItem* overlay(const char* name) { return visible(name, window->contentItem()); }

    // The viewer standing over the chat, opened from the row's photo.
    QQuickItem* openViewer() {
        QQuickItem* photo = firstPhoto();
        if (!photo) return nullptr;
        click(photo);
        // Waits for the photo and not just the viewer, then lets the layout settle, so a following
        // click lands on the button's final place.
        if (!spinUntil([&] { return overlay("viewer-photo-0000a001") != nullptr; })) return nullptr;
        settle();
        return overlay("media-viewer");
    }
    bool viewerGone() {
        return spinUntil([&] {
            // Deferred deletes are sent by hand, since turning events outside a running event loop
            // need not deliver them and the closed viewer would linger.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return overlay("media-viewer") == nullptr;
        });
    }

    test::ChatsBackendKit kit;
    test::RepositoryKit repo;
    test::DesktopFilesKit files;
    // Lives in the temporary folder of `files`, so `files` has to be declared first; `media`
    // depends on `kit` in the same way.
    std::shared_ptr<OwnFiles> ownFiles = std::make_shared<OwnFiles>(files.temp.filePath(QStringLiteral("own-files")));
    test::SettingsKit settings;
    ProviderSubscription chatList;
    std::unique_ptr<shell::AppShortcuts> shortcuts;
    int chatCloses = 0;
    test::TestMediaService media{kit.backend.http()};
    std::shared_ptr<MediaBytesCache> cache = std::make_shared<MediaBytesCache>();
    std::shared_ptr<SilentBackend> player = std::make_shared<SilentBackend>();
    std::shared_ptr<InForceGuard> guard = std::make_shared<InForceGuard>();
    std::unique_ptr<ProviderScope> scope;
    // QML holds bare pointers to this model and to `screen`. Both outlast the window because
    // TearDown closes it before the members are destroyed.
    chats::MessageListModel model;
    QQmlPropertyMap screen;
};

TEST_F(ChatRowsQml, EachKindShowsInItsOwnRowOnItsSide) {
    QQuickItem* photo = firstPhoto();
    ASSERT_TRUE(photo);
    EXPECT_DOUBLE_EQ(photo->width(), 260);
    EXPECT_DOUBLE_EQ(photo->height(), 146.25);
    EXPECT_FALSE(visible("attachment")) << "the name bubble gives way to the media view";

    QQuickItem* file = inRow("row-m2", "attachment-0000b002");
    ASSERT_TRUE(file);
    EXPECT_TRUE(test::showsVisibleText(file, QStringLiteral("Report.PDF")));
    EXPECT_TRUE(inRow("row-m2", "download-0000b002"));

    ASSERT_TRUE(inRow("row-m3", "voice-play-0000c003"));
    // The length is read from the file name: 65000 ms is 65 s, shown as 1:05, although the stored
    // bytes are no real recording.
    EXPECT_EQ(inRow("row-m3", "voice-time-0000c003")->property("text").toString(), QStringLiteral("1:05"));

    QQuickItem* chip = inRow("row-m4", "private-0000d004");
    ASSERT_TRUE(chip);
    EXPECT_FALSE(inRow("row-m4", "open-photo-0000d004")) << "a private photo never shows in its bubble";

    // Others' attachments stand on the left, the user's own on the right.
    QQuickItem* list = visible("message-list");
    const double middle = sceneRect(list).center().x();
    // A photo 260 wide at the left of a 480 wide window reaches past the middle at 240, so 100
    // more are allowed. The user's own is 146.25 wide and, against the right edge, starts near 480
    // - 146.25 = 333.75.
    EXPECT_LT(sceneRect(photo).right(), middle + 100);
    QQuickItem* own = inRow("row-m5", "open-photo-0000e005");
    ASSERT_TRUE(own);
    EXPECT_DOUBLE_EQ(own->width(), 146.25);
    EXPECT_DOUBLE_EQ(own->height(), 260);
    EXPECT_GT(sceneRect(own).left(), middle);
    EXPECT_NEAR(sceneRect(own).right(), sceneRect(list).right(), 1.0);
}

// Esc and the close button close the viewer every time, and only the viewer: the chat stays open.
TEST_F(ChatRowsQml, EscapeAndTheCloseButtonCloseTheViewerAndLeaveTheChat) {
    // The second round shows that closing leaves nothing behind that would swallow the next click
    // or key.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(openViewer());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        ASSERT_TRUE(viewerGone());
        EXPECT_EQ(chatCloses, 0) << "Esc closed the chat under the viewer";
        EXPECT_TRUE(inRow("row-m1", "open-photo-0000a001"));

        ASSERT_TRUE(openViewer());
        click(overlay("viewer-close"));
        ASSERT_TRUE(viewerGone());
    }
    // With the viewer gone, Esc goes on to the chat.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // The hook finds no modal to dismiss now and counts the chat instead. The total of 1 covers
    // both rounds, so neither earlier Esc got through.
    EXPECT_EQ(chatCloses, 1);
}

// One click opens one viewer, and one click on an action acts once: Save writes one file, and the
// photo under the bar does not toggle the bars.
TEST_F(ChatRowsQml, OneClickOpensOneViewerAndItsActionsActOnce) {
    QQuickItem* photo = firstPhoto();
    ASSERT_TRUE(photo);
    click(photo);
    click(photo);  // a second click before the viewer stands over the row is no second viewer
    ASSERT_TRUE(spinUntil([&] { return overlay("viewer-photo-0000a001") != nullptr; }));
    settle();
    EXPECT_EQ(allVisible(window->contentItem(), QStringLiteral("media-viewer")).size(), 1);

    auto* viewer = overlay("media-viewer")->property("viewer").value<MediaViewerModel*>();
    ASSERT_TRUE(viewer);
    click(overlay("viewer-save"));
    // A click on the photo toggles the bars, so a single click that also reached it would have
    // hidden them. The same check follows Forward, before its sheet is used.
    EXPECT_TRUE(viewer->chromeVisible()) << "the click on Save also reached the photo";
    click(overlay("viewer-forward"));
    EXPECT_TRUE(viewer->chromeVisible()) << "the click on Forward also reached the photo";
}

// Forward opens the sheet of the other chats over the viewer; a chat chosen gets the same file.
TEST_F(ChatRowsQml, ForwardOpensTheSheetOfChatsAndSendsTheSameFile) {
    ASSERT_TRUE(openViewer());
    click(overlay("viewer-forward"));
    ASSERT_TRUE(spinUntil([&] { return overlay("forward-dm:bob:me") != nullptr; }));
    EXPECT_FALSE(overlay("forward-dm:ann:me")) << "the chat the file is in is not offered";
    // The sheet may still be sliding in, so the row is looked up afresh until it rests; a click at
    // an earlier position could miss it.
    tapWhenStill([&] { return overlay("forward-dm:bob:me"); }, "the chat to forward to");
    ASSERT_TRUE(spinUntil([&] {
        repo.store.settle();
        return repo.messages(QStringLiteral("dm:bob:me")).size() == 1;
    }));
    const data::MessageRow sent = repo.messages(QStringLiteral("dm:bob:me")).front();
    // The stored attachment names the id of the original file, so forwarding reuses what is on the
    // server instead of uploading a copy.
    EXPECT_TRUE(sent.attachment && sent.attachment->contains(QStringLiteral("0000a001")));
    ASSERT_TRUE(spinUntil(
        [&] { return test::showsVisibleText(overlay("media-viewer"), QStringLiteral("Переслано в «Борис»")); }));
    EXPECT_TRUE(overlay("media-viewer")) << "the viewer stays after forwarding";
    QQuickItem* snack = overlay("snackNotice");
    ASSERT_TRUE(snack);
    EXPECT_FALSE(sceneRect(snack).intersects(sceneRect(overlay("viewer-forward")))) << "the snack covers Forward";
}

// A file the user sent opens from this computer, without the server: its preview shows, and Save
// writes it into Downloads.
TEST_F(ChatRowsQml, TheUsersOwnFileOpensAndSavesFromThisComputer) {
    // The server offers other bytes under the same id. Had the viewer asked it, both the preview
    // text and the download count below would differ.
    media.addFile(QStringLiteral("0000f006"), QByteArray("not these bytes"));
    click(inRow("row-m6", "download-0000f006"));
    ASSERT_TRUE(spinUntil([&] { return overlay("viewer-text-preview") != nullptr; }));
    // In Windows-1251 the bytes C0, E1 and E2 are these three letters.
    EXPECT_EQ(overlay("viewer-text-preview")->property("text").toString(), QStringLiteral("Абв"));
    EXPECT_FALSE(overlay("viewer-error"));
    EXPECT_FALSE(overlay("viewer-ring")) << "nothing is downloading";
    EXPECT_EQ(media.downloads(QStringLiteral("0000f006")), 0);

    click(overlay("viewer-save"));
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(QDir(files.downloadsFolder).filePath("notes.txt")); }));
    QFile saved(QDir(files.downloadsFolder).filePath("notes.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved file has the original three bytes; the decoded preview written back as UTF-8 would
    // have six.
    EXPECT_EQ(saved.readAll(), QByteArray("\xC0\xE1\xE2"));
    EXPECT_EQ(QDir(files.downloadsFolder).entryList(QDir::Files).size(), 1) << "one click, one file";
}

// No bytes for this file exist in the cache, among the own files or on the server. Its page still
// opens and shows the name, which comes from the message.
TEST_F(ChatRowsQml, TheFileTilesButtonOpensItsPage) {
    click(inRow("row-m2", "download-0000b002"));
    ASSERT_TRUE(spinUntil([&] { return overlay("viewer-file-name") != nullptr; }));
    EXPECT_EQ(overlay("viewer-file-name")->property("text").toString(), QStringLiteral("Report.PDF"));
}

TEST_F(ChatRowsQml, TheVoiceBubblePlaysFromItsRow) {
    click(inRow("row-m3", "voice-play-0000c003"));
    // Waits because the row may have to look up its bytes before it calls the player.
    ASSERT_TRUE(spinUntil([&] { return player->plays.size() == 1; }));
    EXPECT_EQ(player->plays.front(), QStringLiteral("0000c003"));
}

// The photo goes from the server straight to the protected screen. One download is expected, and
// the shared cache must stay without it, since bubbles read their pictures from there.
TEST_F(ChatRowsQml, APrivateChipFetchesItsPhotoIntoTheProtectedScreen) {
    click(inRow("row-m4", "private-0000d004"));
    ASSERT_TRUE(spinUntil([&] { return overlay("private-image") != nullptr; }));
    EXPECT_EQ(media.downloads(QStringLiteral("0000d004")), 1);
    EXPECT_FALSE(cache->lookup(QStringLiteral("0000d004"))) << "private bytes stay out of the cache";
    EXPECT_TRUE(overlay("private-watermark"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // Waits for both effects of closing: the picture is gone and the screen protection is
    // released, exactly once. A second release would push the count past 1 and let the wait fail.
    ASSERT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return overlay("private-image") == nullptr && guard->disables == 1;
    }));
    EXPECT_TRUE(inRow("row-m4", "private-0000d004")) << "a photo only kept from copying stays in the chat";
}

}  // namespace
}  // namespace orvel::media
