// The chat screen in a real QML engine and window on the offscreen platform, over a real
// repository on an encrypted file.

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include "RepositoryKit.h"
#include "SettingsKit.h"
#include "chats/conversation/ChatScreenModel.h"
#include "chats/conversation/ConversationShell.h"
#include "core/screens/ScreenRegistry.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "design/DesignQmlTypes.h"
#include "design/theme/OrvelTheme.h"
#include "core/providers/ProviderScope.h"
#include "core/hooks/ShellInputs.h"
#include "support/PointerDriver.h"
#include "support/QtPrinters.h"

void qml_register_types_Orvel_Chats();

namespace orvel {
namespace {

using test::awaitTask;
using test::spinUntil;

class ChatScreenQml : public ::testing::Test {
protected:
    void SetUp() override {
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto chats = &qml_register_types_Orvel_Chats;
        [[maybe_unused]] static const bool software = [] {
            if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
                QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            return true;
        }();
        design::OrvelTheme::instance()->setKind(design::OrvelThemeKind::day);
    }
    void TearDown() override {
        delete root;
        root = nullptr;
        window.reset();
        engine.reset();
        scope.reset();
    }

    void show(const QString& chatId, bool embedded = false, int width = 420) {
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            settings.override(), sessionStateProvider.overrideWithValue(AuthState::signedIn()),
            chatRepositoryProvider.overrideWithValue(kit.repo)});
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        scope->attachTo(engine->rootContext());
        QQmlComponent component(engine.get());
        // The screen as the route table's "ChatScreen" names it.
        registerConversationScreens();
        component.setData(ScreenRegistry::instance().componentData(QStringLiteral("ChatScreen")),
                          QUrl(QStringLiteral("qrc:/test/Chat.qml")));
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
        root = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("screenArguments"), QVariantMap{{"chatId", chatId}, {"key", chatId}, {"embedded", embedded}}}}));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window = std::make_unique<QQuickWindow>();
        window->resize(width, 800);
        root->setSize(QSizeF(width, 800));
        root->setParentItem(window->contentItem());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        pointer = std::make_unique<test::PointerDriver>(window.get());
        ASSERT_TRUE(spinUntil([&] { return model()->bodyState() != QLatin1String("loading"); }));
        settle();
    }
    ChatScreenModel* model() { return root->property("model").value<ChatScreenModel*>(); }
    void settle() {
        kit.store.settle();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        if (window && window->isExposed()) {
            EXPECT_TRUE(QQuickTest::qWaitForPolish(window.get(), 2000));
        }
    }
    static QList<QQuickItem*> allVisible(QQuickItem* under, const QString& name) {
        QList<QQuickItem*> out;
        for (QQuickItem* child : under->childItems()) {
            if (!child->isVisible()) continue;
            if (child->objectName() == name) out << child;
            out << allVisible(child, name);
        }
        return out;
    }
    QQuickItem* item(const char* name) {
        const QList<QQuickItem*> found = allVisible(root, QString::fromLatin1(name));
        return found.isEmpty() ? nullptr : found.first();
    }
    void tap(const char* name) {
        QQuickItem* i = item(name);
        ASSERT_TRUE(i) << name;
        pointer->click(i->mapToScene(QPointF(i->width() / 2, i->height() / 2)));
        settle();
    }

    test::RepositoryKit kit;
    test::SettingsKit settings;
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<test::PointerDriver> pointer;
    QQuickItem* root = nullptr;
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
    EXPECT_EQ(item("chat-title")->property("text").toString(), QStringLiteral("Анна"));
    EXPECT_TRUE(item("chat-back"));
    EXPECT_FALSE(item("chat-search"));
}

TEST_F(ChatScreenQml, TheComposerRefusesThe4097thCharacterAndSendsWithTheButton) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    show(QStringLiteral("dm:ann:me"), true, 900);
    EXPECT_TRUE(item("chat-empty"));
    EXPECT_FALSE(item("chat-back")) << "the pane has no back control";
    EXPECT_TRUE(item("chat-search"));
    QQuickItem* field = item("composer");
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
    ASSERT_TRUE(spinUntil([&] { return item("bubble") != nullptr; }));
}

TEST_F(ChatScreenQml, ReplyBarShowsTheAnsweredMessageAndCancels) {
    kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    kit.addMessage(QStringLiteral("m1"), QStringLiteral("dm:ann:me"), QStringLiteral("ann"), MessageStatus::read);
    show(QStringLiteral("dm:ann:me"), false, 340);
    EXPECT_FALSE(item("call-orvel")) << "narrower than 360";
    EXPECT_TRUE(item("call-audio"));
    model()->startReply(0);
    settle();
    ASSERT_TRUE(item("reply-bar"));
    EXPECT_EQ(item("reply-body")->property("text").toString(), QStringLiteral("текст m1"));
    tap("reply-cancel");
    EXPECT_FALSE(item("reply-bar"));
    EXPECT_FALSE(model()->replying());
}

}  // namespace
}  // namespace orvel
