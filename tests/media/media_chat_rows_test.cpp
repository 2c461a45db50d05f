// Attachments in the chat's own message list: the chats' rows with the media area's attachment view
// in their slot, each kind in its row and on its side, opened through real clicks and keys.

#include <gtest/gtest.h>

#include <QQmlPropertyMap>
#include <QTest>

#include "ChatsBackendKit.h"
#include "TestImages.h"
#include "chats/conversation/MessageListModel.h"
#include "core/hooks/AreaInstall.h"
#include "core/providers/ProviderScope.h"
#include "core/text/AppStrings.h"
#include "design/theme/OrvelTheme.h"
#include "media/MediaArea.h"
#include "media/cache/MediaBytesCache.h"
#include "media/private/ScreenGuard.h"
#include "media/voice/MediaPlayerBackend.h"
#include "media/voice/MediaPlayerController.h"
#include "media/voice/PlatformMediaPlayer.h"
#include "support/FakeTime.h"
#include "support/QmlHarness.h"
#include "support/QuickFinders.h"
#include "support/TestBackendMedia.h"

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
        [[maybe_unused]] volatile auto media = &qml_register_types_Orvel_Media;
        [[maybe_unused]] volatile auto chats = &qml_register_types_Orvel_Chats;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto core = &qml_register_types_Orvel_Core;
        AppStrings::setCurrent(AppStrings::russian());
        AreaInstall install;
        installMediaArea(install);
    }
    void SetUp() override {
        design::OrvelTheme::instance()->setReducedMotion(true);
        std::vector<ProviderOverride> o = kit.overrides();
        o.push_back(mediaBytesCacheProvider.overrideWithValue(cache));
        o.push_back(mediaPlayerBackendProvider.overrideWithValue(std::shared_ptr<MediaPlayerBackend>(player)));
        o.push_back(screenGuardProvider.overrideWithValue(std::shared_ptr<ScreenGuard>(guard)));
        scope = std::make_unique<ProviderScope>(std::move(o));
        test::signIn(scope->container(), "me");
        cache->store(QStringLiteral("0000a001"), test::pngOf(16, 9));
        cache->store(QStringLiteral("0000c003"), QByteArray("AAAA"));
        cache->store(QStringLiteral("0000e005"), test::pngOf(9, 16));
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
        model.setNow(QDateTime(QDate(2025, 3, 2), QTime(12, 0)));
        model.setMessages(std::make_shared<const std::vector<ChatMessage>>(std::move(messages)),
                          chats::MessageRows::Inputs{QStringLiteral("me"), 0, false, {}});
        screen.insert(QStringLiteral("messages"), QVariant::fromValue(static_cast<QObject*>(&model)));
        screen.insert(QStringLiteral("chatId"), QStringLiteral("dm:ann:me"));
        screen.insert(QStringLiteral("texts"),
                      QVariantMap{{QStringLiteral("unread"), QStringLiteral("Непрочитанные")},
                                  {QStringLiteral("jumpToLatest"), QStringLiteral("К последним сообщениям")}});

        scope->attachTo(qml().rootContext());
        ASSERT_TRUE(create("import QtQuick\nimport Orvel.Chats\nChatMessageList {}\n",
                           {{QStringLiteral("screen"), QVariant::fromValue(static_cast<QObject*>(&screen))}},
                           QUrl(QStringLiteral("qrc:/test/Rows.qml"))));
        ASSERT_TRUE(show({480, 900}));
    }
    void TearDown() override {
        // An overlay left open goes with the scene.
        for (const char* name : {"media-viewer", "private-screen"})
            if (window) delete item(name, window->contentItem());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scope.reset();
        design::OrvelTheme::instance()->setReducedMotion(false);
    }
    QQuickItem* inRow(const char* row, const char* name) {
        QQuickItem* r = visible(row);
        return r ? visible(name, r) : nullptr;
    }
    // Overlays (viewer, private screen) stand over the window's content, beside the list.
    QQuickItem* overlay(const char* name) { return visible(name, window->contentItem()); }

    test::ChatsBackendKit kit;
    test::TestMediaService media{kit.backend.http()};
    std::shared_ptr<MediaBytesCache> cache = std::make_shared<MediaBytesCache>();
    std::shared_ptr<SilentBackend> player = std::make_shared<SilentBackend>();
    std::shared_ptr<InForceGuard> guard = std::make_shared<InForceGuard>();
    std::unique_ptr<ProviderScope> scope;
    chats::MessageListModel model;
    QQmlPropertyMap screen;
};

TEST_F(ChatRowsQml, EachKindShowsInItsOwnRowOnItsSide) {
    QQuickItem* photo = inRow("row-m1", "open-photo-0000a001");
    ASSERT_TRUE(photo);
    EXPECT_DOUBLE_EQ(photo->width(), 260);
    EXPECT_DOUBLE_EQ(photo->height(), 146.25);
    EXPECT_FALSE(visible("attachment")) << "the name bubble gives way to the media view";

    QQuickItem* file = inRow("row-m2", "attachment-0000b002");
    ASSERT_TRUE(file);
    EXPECT_TRUE(test::showsVisibleText(file, QStringLiteral("Report.PDF")));
    EXPECT_TRUE(inRow("row-m2", "download-0000b002"));

    ASSERT_TRUE(inRow("row-m3", "voice-play-0000c003"));
    EXPECT_EQ(inRow("row-m3", "voice-time-0000c003")->property("text").toString(), QStringLiteral("1:05"));

    QQuickItem* chip = inRow("row-m4", "private-0000d004");
    ASSERT_TRUE(chip);
    EXPECT_FALSE(inRow("row-m4", "open-photo-0000d004")) << "a private photo never shows in its bubble";

    // Others' attachments stand on the left, the user's own on the right.
    QQuickItem* list = visible("message-list");
    const double middle = sceneRect(list).center().x();
    EXPECT_LT(sceneRect(photo).right(), middle + 100);
    QQuickItem* own = inRow("row-m5", "open-photo-0000e005");
    ASSERT_TRUE(own);
    EXPECT_DOUBLE_EQ(own->width(), 146.25);
    EXPECT_DOUBLE_EQ(own->height(), 260);
    EXPECT_GT(sceneRect(own).left(), middle);
    EXPECT_NEAR(sceneRect(own).right(), sceneRect(list).right(), 1.0);
}

TEST_F(ChatRowsQml, AClickOnAPhotoOpensTheViewerAndEscapeClosesIt) {
    click(inRow("row-m1", "open-photo-0000a001"));
    ASSERT_TRUE(spinUntil([&] { return overlay("media-viewer") != nullptr; }));
    settle();
    ASSERT_TRUE(spinUntil([&] { return overlay("viewer-photo-0000a001") != nullptr; }));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return overlay("media-viewer") == nullptr;
    }));
    EXPECT_TRUE(inRow("row-m1", "open-photo-0000a001"));
}

TEST_F(ChatRowsQml, TheFileTilesButtonOpensItsPage) {
    click(inRow("row-m2", "download-0000b002"));
    ASSERT_TRUE(spinUntil([&] { return overlay("viewer-file-name") != nullptr; }));
    EXPECT_EQ(overlay("viewer-file-name")->property("text").toString(), QStringLiteral("Report.PDF"));
}

TEST_F(ChatRowsQml, TheVoiceBubblePlaysFromItsRow) {
    click(inRow("row-m3", "voice-play-0000c003"));
    ASSERT_TRUE(spinUntil([&] { return player->plays.size() == 1; }));
    EXPECT_EQ(player->plays.front(), QStringLiteral("0000c003"));
}

TEST_F(ChatRowsQml, APrivateChipFetchesItsPhotoIntoTheProtectedScreen) {
    click(inRow("row-m4", "private-0000d004"));
    ASSERT_TRUE(spinUntil([&] { return overlay("private-image") != nullptr; }));
    EXPECT_EQ(media.downloads(QStringLiteral("0000d004")), 1);
    EXPECT_FALSE(cache->lookup(QStringLiteral("0000d004"))) << "private bytes stay out of the cache";
    EXPECT_TRUE(overlay("private-watermark"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return overlay("private-image") == nullptr && guard->disables == 1;
    }));
    EXPECT_TRUE(inRow("row-m4", "private-0000d004")) << "a photo only kept from copying stays in the chat";
}

}  // namespace
}  // namespace orvel::media
