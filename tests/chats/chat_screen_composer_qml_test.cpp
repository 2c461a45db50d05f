// The composer row in a real QML engine and window on the offscreen platform: the hard limit at the
// field, the send control, and paste that hands files to the owner before text pastes.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include "chats/conversation/MessageComposerModel.h"
#include "design/DesignQmlTypes.h"
#include "design/theme/OrvelTheme.h"
#include "support/AwaitTask.h"
#include "support/PointerDriver.h"
#include "support/QtPrinters.h"

void qml_register_types_Orvel_Chats();

namespace orvel {
namespace {

using test::spinUntil;

class ComposerQml : public ::testing::Test {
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
        window.reset();
        engine.reset();
    }
    void show() {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(engine.get());
        component.setData("import Orvel.Chats\nChatComposer {}\n", QUrl(QStringLiteral("qrc:/test/Composer.qml")));
        root = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}}));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window = std::make_unique<QQuickWindow>();
        window->resize(420, 200);
        root->setWidth(420);
        root->setParentItem(window->contentItem());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        pointer = std::make_unique<test::PointerDriver>(window.get());
        field = root->property("field").value<QQuickItem*>();
        ASSERT_TRUE(field);
        field->forceActiveFocus();
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        if (window && window->isExposed()) {
            EXPECT_TRUE(QQuickTest::qWaitForPolish(window.get(), 2000));
        }
    }
    void typeText(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(window.get(), *c);
    }
    QString fieldText() const { return field->property("text").toString(); }

    MessageComposerModel model;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<test::PointerDriver> pointer;
    QQuickItem* root = nullptr;
    QQuickItem* field = nullptr;
};

TEST_F(ComposerQml, TheFieldTakesNoMoreThan4096Characters) {
    show();
    field->setProperty("text", QString(4095, QLatin1Char('a')));
    QTest::keyClick(window.get(), Qt::Key_End, Qt::ControlModifier);
    typeText("bc");
    settle();
    EXPECT_EQ(fieldText().size(), 4096);
    EXPECT_TRUE(fieldText().endsWith(QLatin1String("ab"))) << "the 4097th character is refused";
    EXPECT_EQ(model.text(), fieldText());

    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    field->setProperty("text", QString(4094, QLatin1Char('a')));
    QTest::keyClick(window.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::keySequence(window.get(), QKeySequence::Paste);
    settle();
    EXPECT_EQ(fieldText(), QString(4094, QLatin1Char('a')) + QStringLiteral("xy")) << "a paste is cut to what fits";
}

TEST_F(ComposerQml, PasteGivesFilesToTheOwnerAndTextToTheField) {
    bool taken = true;
    int asked = 0;
    model.setPasteHandler([&]() -> QCoro::Task<bool> {
        ++asked;
        co_return taken;
    });
    show();
    QGuiApplication::clipboard()->setText(QStringLiteral("буфер"));
    QTest::keySequence(window.get(), QKeySequence::Paste);
    ASSERT_TRUE(spinUntil([&] { return asked == 1; }));
    settle();
    EXPECT_EQ(fieldText(), QString()) << "the owner took the files: no text";

    taken = false;
    QTest::keySequence(window.get(), QKeySequence::Paste);
    ASSERT_TRUE(spinUntil([&] { return fieldText() == QStringLiteral("буфер"); })) << "the owner took nothing: the text pastes";
    EXPECT_EQ(asked, 2);
}

TEST_F(ComposerQml, SendClearsTheFieldAndSpacesKeepTheMicrophone) {
    show();
    QSignalSpy sent(&model, &MessageComposerModel::submitted);
    typeText("   ");
    settle();
    QQuickItem* send = root->findChild<QQuickItem*>(QStringLiteral("send"));
    ASSERT_TRUE(send);
    EXPECT_FALSE(model.showsSendWord());
    pointer->click(send->mapToScene(QPointF(send->width() / 2, send->height() / 2)));
    settle();
    EXPECT_EQ(sent.size(), 0);

    typeText("hi");
    settle();
    EXPECT_TRUE(model.showsSendWord());
    pointer->click(send->mapToScene(QPointF(send->width() / 2, send->height() / 2)));
    settle();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][0].toString(), QStringLiteral("hi"));
    EXPECT_EQ(fieldText(), QString());
}

}  // namespace
}  // namespace orvel
