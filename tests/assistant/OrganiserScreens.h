#pragma once

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>

#include "OrganiserWorld.h"
#include "ScreenWindow.h"
#include "core/text/AppStrings.h"
#include "design/kit/snacks/SnackQueue.h"
#include "design/kit/snacks/SnackScope.h"
#include "support/QuickFinders.h"

namespace orvel::test {

// An organiser page in a real QML engine and window on the offscreen platform, as the first page of
// a page stack (so its dialogs have a navigator), under a notice scope.
class OrganiserScreens : public OrganiserWorld, protected ScreenWindow {
protected:
    void SetUp() override {
        OrganiserWorld::SetUp();
        prepareScenes();
    }
    void TearDown() override {
        close();
        OrganiserWorld::TearDown();
    }

    void show(const char* type) {
        if (!scope) startScope();
        open(*scope, QByteArray(type) + " { objectName: \"screen\" }");
        ASSERT_TRUE(root);
        ASSERT_TRUE(spinUntil([&] { return item("myday-loading") == nullptr; }));
        settle();
    }
    QString snackText() {
        auto* snacks = qobject_cast<design::SnackScope*>(root);
        return snacks ? snacks->queue()->currentText() : QString();
    }
    QQuickItem* item(const QString& name) { return findVisible(window->contentItem(), name); }
    QQuickItem* item(const char* name) { return item(QString::fromUtf8(name)); }
    static QQuickItem* findVisible(QQuickItem* under, const QString& name) { return findVisibleItem(under, name); }
    bool windowShows(const QString& text) { return showsVisibleText(window->contentItem(), text); }
    // The item named `name` with its names prefixed by `prefix`, e.g. a row key that holds an id.
    QQuickItem* itemStartingWith(const QString& prefix, QQuickItem* under = nullptr) {
        for (QQuickItem* child : (under ? under : window->contentItem())->childItems()) {
            if (!child->isVisible()) continue;
            if (child->objectName().startsWith(prefix)) return child;
            if (QQuickItem* deep = itemStartingWith(prefix, child)) return deep;
        }
        return nullptr;
    }
    QString valueOf(QQuickItem* row) {
        QQuickItem* value = row ? findVisible(row, QStringLiteral("rowValue")) : nullptr;
        return value ? value->property("text").toString() : QString();
    }
    void tap(const char* name) {
        tapWhenStill([&] { return item(name); }, name);
    }
    // Types into the dialog field or text field `name`, one key event per character, as a keyboard does.
    void type(const char* name, const QString& text) {
        QQuickItem* field = item(name);
        ASSERT_TRUE(field) << name;
        QQuickItem* input = field->findChild<QQuickItem*>(QStringLiteral("fieldInput"));
        ASSERT_TRUE(input);
        tapItem(input, name);
        EXPECT_TRUE(input->hasActiveFocus()) << name;
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        settle();
    }
    // Types into the dialog and saves; the dialog stays with the texts and says `why`.
    void refusedInDialog(const QStringList& texts, const QString& why) {
        ASSERT_TRUE(spinUntil([&] { return item("askFields") != nullptr; }));
        for (int i = 0; i < texts.size(); ++i) type(QStringLiteral("field-%1").arg(i).toUtf8().constData(), texts[i]);
        tap("save");
        settle();
        ASSERT_TRUE(item("askFields")) << "the dialog closed on a refused entry";
        EXPECT_EQ(item("fields-error")->property("text").toString(), why);
        for (int i = 0; i < texts.size(); ++i)
            EXPECT_EQ(item(QStringLiteral("field-%1").arg(i).toUtf8().constData())
                          ->findChild<QQuickItem*>(QStringLiteral("fieldInput"))
                          ->property("text")
                          .toString(),
                      texts[i]);
    }
    // Saves the open dialog again in the English interface; it stays and says `why`.
    void refusedInEnglish(const QString& why) {
        AppStrings::setCurrent(AppStrings::english());
        tap("save");
        AppStrings::setCurrent(AppStrings::russian());
        EXPECT_EQ(item("fields-error")->property("text").toString(), why);
    }
    // Types `text` over the field's text and saves; the dialog closes.
    void mendAndSave(const char* field, const QString& text) {
        item(field)->findChild<QQuickItem*>(QStringLiteral("fieldInput"))->setProperty("text", QString());
        type(field, text);
        tap("save");
        ASSERT_TRUE(spinUntil([&] { return item("askFields") == nullptr; })) << "the mended entry is taken";
    }
    // Fills the open dialog's fields in order and saves it.
    void fillDialog(const QStringList& texts) {
        ASSERT_TRUE(spinUntil([&] { return item("askFields") != nullptr; }));
        for (int i = 0; i < texts.size(); ++i) type(QStringLiteral("field-%1").arg(i).toUtf8().constData(), texts[i]);
        tap("save");
        ASSERT_TRUE(spinUntil([&] { return item("askFields") == nullptr; }));
        settle();
    }
};

}  // namespace orvel::test
