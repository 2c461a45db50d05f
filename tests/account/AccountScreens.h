#pragma once

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include "AccountWorld.h"
#include "account/AccountArea.h"
#include "account/AccountQmlTypes.h"
#include "core/hooks/ShellInputs.h"
#include "design/DesignQmlTypes.h"
#include "design/kit/snacks/SnackQueue.h"
#include "design/kit/snacks/SnackScope.h"
#include "design/motion/NavigatorScope.h"
#include "design/theme/OrvelTheme.h"
#include "shell/shell/AppRootEntry.h"
#include "shell/shell/AppShell.h"
#include "support/QmlHarness.h"
#include "support/QuickFinders.h"

void qml_register_types_Orvel_Core();

namespace orvel::test {

// Account screens in a real QML engine and window on the offscreen platform, over the account world's
// provider scope. With `inStack` the screen is the first page of a page stack, so its dialogs, sheets
// and pushed pages have a navigator.
class AccountScreens : public AccountWorld, protected QmlHarness {
protected:
    void SetUp() override {
        AccountWorld::SetUp();
        [[maybe_unused]] volatile auto account = &qml_register_types_Orvel_Account;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto core = &qml_register_types_Orvel_Core;
        // The router follows the session, and the account's screens are registered.
        AreaInstall install;
        account::installAccountArea(install);
        installShellInputs(std::move(install.shellInputs));
    }
    void TearDown() override {
        installShellInputs({});
        closeScene();
        shell.reset();
        close();
        AccountWorld::TearDown();
    }

    // Builds the container (settled) and shows `type` of Orvel.Account. With `withShell` it runs under
    // the real shell (its texts, router and desktop section); with `inStack` in a page stack.
    void show(const char* type, Mode mode, std::vector<ProviderOverride> overrides = {}, bool withShell = false,
              bool inStack = false) {
        start(mode, std::move(overrides));
        ASSERT_TRUE(spinUntil([&] { return !account::isStarting(state()); }));
        showOnly(type, withShell, inStack);
    }
    // Shows `type` over the container already started.
    void showOnly(const char* type, bool withShell = false, bool inStack = false, const QByteArray& properties = {}) {
        if (withShell) {
            awaitTask(settings->saveLanguage(AppLanguage::Ru));  // the shell applies the app language
            shell = std::make_unique<shell::AppShell>(*container, &qml());
        }
        scope->attachTo(qml().rootContext());
        QByteArray body = QByteArray(type) + " { objectName: \"screen\"\n" + (inStack ? "" : "anchors.fill: parent\n") +
                          properties + "}\n";
        if (inStack) body = "PageStackView { anchors.fill: parent\n initialPage: Component { " + body + " } }\n";
        body = "SnackScope { " + body + " }\n";
        ASSERT_TRUE(create("import QtQuick\nimport Orvel.Design\nimport Orvel.Account\n" + body, {},
                           QUrl(QStringLiteral("qrc:/test/Screen.qml"))));
        ASSERT_TRUE(QmlHarness::show({420, 900}));
    }
    // The screen item (inside the page stack when there is one).
    QQuickItem* screen() { return findVisible(window->contentItem(), QStringLiteral("screen")); }
    // The notice on screen, or empty.
    QString snackText() {
        auto* snacks = qobject_cast<design::SnackScope*>(root);
        return snacks ? snacks->queue()->currentText() : QString();
    }
    // Closes the top dialog or sheet without an answer (a tap outside it).
    void dismissTop() {
        design::PageStack* stack = root->findChild<design::PageStack*>();
        ASSERT_TRUE(stack);
        stack->pop();
        settle();
    }
    // The screen's model (its `model` property).
    template <class M>
    M* model() {
        QQuickItem* s = screen();
        return s ? s->property("model").value<M*>() : nullptr;
    }
    // The visible item of that name anywhere in the window.
    QQuickItem* item(const char* name) { return findVisible(window->contentItem(), QString::fromLatin1(name)); }
    QQuickItem* item(const QString& name) { return findVisible(window->contentItem(), name); }
    static QQuickItem* findVisible(QQuickItem* under, const QString& name) { return findIn(under, name, true); }
    bool windowShows(const QString& text) { return showsVisibleText(window->contentItem(), text); }
    QString textOf(const char* name) {
        QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QStringLiteral("(no %1)").arg(QLatin1String(name));
    }
    // A row's trailing value text.
    QString valueOf(const char* row) {
        QQuickItem* value = findVisible(item(row), QStringLiteral("rowValue"));
        return value ? value->property("text").toString() : QString();
    }
    void tap(const char* name) {
        tapWhenStill([&] { return item(name); }, name);
    }
    void type(const char* name, const QString& text) {
        QQuickItem* field = item(name);
        ASSERT_TRUE(field) << name;
        QQuickItem* input = field->findChild<QQuickItem*>("fieldInput");
        ASSERT_TRUE(input);
        input->forceActiveFocus();
        for (QChar c : text) QTest::keyClick(window.get(), c.toLatin1());
        settle();
    }

    std::unique_ptr<shell::AppShell> shell;
};

}  // namespace orvel::test
