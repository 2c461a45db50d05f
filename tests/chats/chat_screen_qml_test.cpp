// The chat screen in a real QML engine and window on the offscreen platform, over a real
// repository on an encrypted file.

#include <gtest/gtest.h>

#include "ChatListScene.h"
#include "RepositoryKit.h"
#include "support/SettingsKit.h"
#include "chats/conversation/ChatScreenModel.h"
#include "chats/conversation/ConversationShell.h"
#include "core/screens/ScreenRegistry.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/providers/ProviderScope.h"
#include "core/hooks/ShellInputs.h"
#include "support/QtPrinters.h"

namespace orvel {
namespace {

using test::awaitTask;
using test::spinUntil;

class ChatScreenQml : public test::ChatListScene {
protected:
    void TearDown() override {
        close();
        scope.reset();
    }

    void show(const QString& chatId, bool embedded = false, int width = 420) {
        close();
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            settings.override(), sessionStateProvider.overrideWithValue(AuthState::signedIn()),
            chatRepositoryProvider.overrideWithValue(kit.repo)});
        scope->attachTo(qml().rootContext());
        // The screen as the route table's "ChatScreen" names it.
        registerConversationScreens();
        ASSERT_TRUE(create(ScreenRegistry::instance().componentData(QStringLiteral("ChatScreen")),
                           {{QStringLiteral("screenArguments"),
                             QVariantMap{{"chatId", chatId}, {"key", chatId}, {"embedded", embedded}}}},
                           QUrl(QStringLiteral("qrc:/test/Chat.qml"))));
        ASSERT_TRUE(QmlHarness::show({width, 800}));
        ASSERT_TRUE(spinUntil([&] { return model()->bodyState() != QLatin1String("loading"); }));
        settle();
    }
    ChatScreenModel* model() { return root->property("model").value<ChatScreenModel*>(); }
    void settle() {
        kit.store.settle();
        QmlHarness::settle();
    }
    void tap(const char* name) {
        QQuickItem* i = visible(name);
        ASSERT_TRUE(i) << name;
        pointer->click(centre(i));
        settle();
    }

    test::RepositoryKit kit;
    test::SettingsKit settings;
    std::unique_ptr<ProviderScope> scope;
};

qint64 localMs(int day, int hour, int minute) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

TEST_F(ChatScreenQml, MidnightSplitsTheDaysAndTheUnreadDividerShows) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"), 1);
    kit.addMessage(QStringLiteral("m1"), QStringLiteral("dm:ann:me"), QStringLiteral("ann"), MessageStatus::read, localMs(1, 23, 59));
    kit.addMessage(QStringLiteral("m2"), QStringLiteral("dm:ann:me"), QStringLiteral("ann"), MessageStatus::delivered, localMs(2, 0, 0));
    show(QStringLiteral("dm:ann:me"));
    ASSERT_TRUE(spinUntil([&] { return allVisible(root, QStringLiteral("day-divider")).size() == 2; }));
    EXPECT_EQ(visible("chat-title")->property("text").toString(), QStringLiteral("Анна"));
    EXPECT_TRUE(visible("chat-back"));
    EXPECT_FALSE(visible("chat-search"));
}

TEST_F(ChatScreenQml, TheComposerRefusesThe4097thCharacterAndSendsWithTheButton) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    show(QStringLiteral("dm:ann:me"), true, 900);
    EXPECT_TRUE(visible("chat-empty"));
    EXPECT_FALSE(visible("chat-back")) << "the pane has no back control";
    EXPECT_TRUE(visible("chat-search"));
    QQuickItem* field = visible("composer");
    ASSERT_TRUE(field);
    field->setProperty("text", QString(4096, QLatin1Char('a')));
    field->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(window.get(), 'b');
    settle();
    EXPECT_EQ(field->property("text").toString().size(), 4096);
    EXPECT_EQ(model()->composer()->text().size(), 4096);

    field->setProperty("text", QStringLiteral("привет"));
    settle();
    tap("send");
    ASSERT_TRUE(spinUntil([&] { return kit.messages(QStringLiteral("dm:ann:me")).size() == 1; }));
    EXPECT_EQ(kit.messages(QStringLiteral("dm:ann:me")).front().body, QStringLiteral("привет"));
    ASSERT_TRUE(spinUntil([&] { return field->property("text").toString().isEmpty(); }));
    ASSERT_TRUE(spinUntil([&] { return visible("bubble") != nullptr; }));
}

TEST_F(ChatScreenQml, ReplyBarShowsTheAnsweredMessageAndCancels) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    kit.addMessage(QStringLiteral("m1"), QStringLiteral("dm:ann:me"), QStringLiteral("ann"), MessageStatus::read);
    show(QStringLiteral("dm:ann:me"), false, 340);
    EXPECT_FALSE(visible("call-orvel")) << "narrower than 360";
    EXPECT_TRUE(visible("call-audio"));
    model()->startReply(0);
    settle();
    ASSERT_TRUE(visible("reply-bar"));
    EXPECT_EQ(visible("reply-body")->property("text").toString(), QStringLiteral("текст m1"));
    tap("reply-cancel");
    EXPECT_FALSE(visible("reply-bar"));
    EXPECT_FALSE(model()->replying());
}

}  // namespace
}  // namespace orvel
