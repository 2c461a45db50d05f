// The message list in a real QML engine and window on the offscreen platform: day and unread
// dividers on the rows the view builds, and the jump back to the newest messages.

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include "chats/conversation/MessageListModel.h"
#include "design/DesignQmlTypes.h"
#include "design/theme/OrvelTheme.h"
#include "support/AwaitTask.h"
#include "support/PointerDriver.h"
#include "support/QtPrinters.h"

void qml_register_types_Orvel_Chats();

namespace orvel {
namespace {

using test::spinUntil;

ChatMessage message(int i, QDateTime at) {
    ChatMessage m;
    m.id = QStringLiteral("m%1").arg(i);
    m.chatId = QStringLiteral("dm:ann:me");
    m.authorId = QStringLiteral("ann");
    m.body = QStringLiteral("строка %1").arg(i);
    m.sentAt = db::DbDateTime::fromQDateTime(at);
    m.status = MessageStatus::read;
    return m;
}

class MessageListQml : public ::testing::Test {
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
        design::OrvelTheme::instance()->setReducedMotion(true);
        screen.insert(QStringLiteral("messages"), QVariant::fromValue(static_cast<QObject*>(&model)));
        screen.insert(QStringLiteral("texts"), QVariantMap{{QStringLiteral("unread"), QStringLiteral("Непрочитанные")},
                                                           {QStringLiteral("jumpToLatest"), QStringLiteral("К последним сообщениям")}});
    }
    void TearDown() override {
        delete root;
        window.reset();
        engine.reset();
        design::OrvelTheme::instance()->setReducedMotion(false);
    }
    void show(std::vector<ChatMessage> messages, qint64 unread) {
        model.setNow(QDateTime(QDate(2025, 3, 2), QTime(12, 0)));
        model.setMessages(std::make_shared<const std::vector<ChatMessage>>(std::move(messages)),
                          MessageRows::Inputs{QStringLiteral("me"), unread, false, {}});
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(engine.get());
        component.setData("import Orvel.Chats\nChatMessageList {}\n", QUrl(QStringLiteral("qrc:/test/List.qml")));
        root = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("screen"), QVariant::fromValue(static_cast<QObject*>(&screen))}}));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window = std::make_unique<QQuickWindow>();
        window->resize(420, 600);
        root->setSize(QSizeF(420, 600));
        root->setParentItem(window->contentItem());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        pointer = std::make_unique<test::PointerDriver>(window.get());
        settle();
        list = root->property("list").value<QQuickItem*>();
        ASSERT_TRUE(list);
    }
    void settle() {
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
    QQuickItem* visible(const QString& name) {
        const auto found = allVisible(root, name);
        return found.isEmpty() ? nullptr : found.first();
    }
    double distanceFromLatest() const { return list->property("distanceFromLatest").toDouble(); }

    MessageListModel model;
    QQmlPropertyMap screen;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<test::PointerDriver> pointer;
    QQuickItem* root = nullptr;
    QQuickItem* list = nullptr;
};

TEST_F(MessageListQml, MidnightMakesTwoDaysAndTheUnreadDividerSitsAboveTheOldestUnread) {
    std::vector<ChatMessage> messages;
    messages.push_back(message(0, QDateTime(QDate(2025, 3, 1), QTime(23, 59))));
    for (int i = 1; i <= 12; ++i) messages.push_back(message(i, QDateTime(QDate(2025, 3, 2), QTime(0, i - 1))));
    show(std::move(messages), 12);
    const QList<QQuickItem*> days = allVisible(root, QStringLiteral("day-divider"));
    ASSERT_EQ(days.size(), 2);
    QStringList labels;
    for (QQuickItem* d : days) labels << d->property("text").toString();
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"Вчера", "Сегодня"}));
    QQuickItem* unreadRow = visible(QStringLiteral("row-m1"));
    ASSERT_TRUE(unreadRow);
    EXPECT_EQ(allVisible(unreadRow, QStringLiteral("unread-divider")).size(), 1) << "above the 12th message from the end";
    EXPECT_EQ(allVisible(root, QStringLiteral("unread-divider")).size(), 1);
}

TEST_F(MessageListQml, TheJumpButtonShowsWhenScrolledUpAndBringsTheNewestBack) {
    std::vector<ChatMessage> messages;
    for (int i = 0; i < 600; ++i) messages.push_back(message(i, QDateTime(QDate(2025, 3, 2), QTime(8, 0)).addSecs(i * 10)));
    show(std::move(messages), 0);
    EXPECT_FALSE(visible(QStringLiteral("scroll-down")));
    EXPECT_LT(distanceFromLatest(), 1.0);
    const double height = list->height();
    // Scrolled 20 viewport heights up (rows above are built as they come into view).
    for (int step = 0; step < 20; ++step) {
        list->setProperty("contentY", list->property("contentY").toDouble() - height);
        settle();
    }
    ASSERT_GT(distanceFromLatest(), 15 * height);
    QQuickItem* jump = visible(QStringLiteral("scroll-down"));
    ASSERT_TRUE(jump);
    pointer->click(jump->mapToScene(QPointF(24, 24)));
    QCoreApplication::processEvents();
    EXPECT_LE(distanceFromLatest(), 2.05 * height) << "first a jump to two viewport heights";
    ASSERT_TRUE(spinUntil([&] { return distanceFromLatest() < 1.0; }, 3000));
    settle();
    EXPECT_FALSE(visible(QStringLiteral("scroll-down")));
    EXPECT_TRUE(visible(QStringLiteral("row-m599")));
}

}  // namespace
}  // namespace orvel
