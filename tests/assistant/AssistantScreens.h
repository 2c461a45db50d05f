#pragma once

#include <QQuickItem>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

#include "ScreenWindow.h"
#include "assistant/chain/AssistantBackendProvider.h"
#include "assistant/intents/IntentParser.h"
#include "core/hooks/ShellHooks.h"
#include "core/navigation/Navigator.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "data/net/NetProviders.h"
#include "data/realtime/Completer.h"
#include "design/kit/snacks/SnackQueue.h"
#include "design/kit/snacks/SnackScope.h"
#include "shell/routing/Router.h"
#include "support/QuickFinders.h"
#include "support/SettingsKit.h"

namespace orvel::assistant::test {

using orvel::test::findVisibleItem;
using orvel::test::spinUntil;

// An answerer that records each request and answers it when the test says so (or at once, from
// `replies`, when nothing is held).
class ScriptedBackend : public AssistantBackend {
public:
    std::vector<QString> requests;
    bool hold = false;
    std::deque<data::Completer<AssistantReply>> pending;
    AssistantReply reply{QStringLiteral("Ответ"), std::nullopt};

    void answerNext(AssistantReply r) {
        data::Completer<AssistantReply> next = pending.front();
        pending.pop_front();
        next.complete(std::move(r));
    }
    void failNext() {
        data::Completer<AssistantReply> next = pending.front();
        pending.pop_front();
        next.fail(std::runtime_error("offline"));
    }

protected:
    QCoro::Task<AssistantReply> answer(QString text, ReplyProgress) override {
        requests.push_back(text);
        if (!hold) co_return reply;
        data::Completer<AssistantReply> waiting;
        pending.push_back(waiting);
        QCoro::Task<AssistantReply> future = waiting.future();
        co_return co_await std::move(future);
    }
};

// Assistant screens in a real QML engine and window on the offscreen platform, as pages of a real
// page stack over the application's router (so dialogs have a navigator and pushes are real), under
// a notice scope, with a clock the test sets.
class AssistantScreens : public ::testing::Test, protected orvel::test::ScreenWindow {
protected:
    void SetUp() override { prepareScenes(); }
    void TearDown() override {
        close();
        scope.reset();
        router.reset();
    }

    // The scope; `overrides` come after the test's router, clock and hooks.
    void startScope(std::vector<ProviderOverride> overrides = {}) {
        router = std::make_shared<shell::Router>(
            shell::RouteTable::application(), [](const Location&) { return std::optional<QString>(); },
            QStringLiteral("/chats"));
        overrides.push_back(clockProvider.overrideWithValue(std::function<QDateTime()>([this] { return now; })));
        overrides.push_back(navigatorProvider.overrideWithValue(std::shared_ptr<Navigator>(router)));
        overrides.push_back(shellHooksProvider.overrideWithValue(hooks));
        overrides.push_back(settings.override());
        overrides.push_back(data::serverConfigProvider.overrideWithValue(serverConfig));
        // No on-device model: every request goes on to the demo answerer.
        overrides.push_back(intentParserProvider.overrideWithValue(IntentParser(
            [](QString) -> QCoro::Task<std::optional<nlohmann::ordered_json>> { co_return std::nullopt; })));
        scope = std::make_unique<ProviderScope>(std::move(overrides));
    }
    void useBackend() {
        startScope({assistantBackendProvider.overrideWithValue(std::shared_ptr<AssistantBackend>(backend))});
    }
    ProviderContainer& container() { return scope->container(); }

    // Shows `page` (a QML object of Orvel.Assistant) as the stack's first page.
    void show(const QByteArray& page, QSize size = {420, 900}) {
        if (!scope) startScope();
        open(*scope, page, size);
        settle();
    }
    // The notice the screen shows now, empty when none.
    QString snackText() {
        QQuickItem* snack = item("snackText");
        return snack ? snack->property("text").toString() : QString();
    }
    QQuickItem* item(const QString& name) { return window ? findVisibleItem(window->contentItem(), name) : nullptr; }
    QQuickItem* item(const char* name) { return item(QString::fromUtf8(name)); }
    QList<QQuickItem*> all(const char* name) {
        QList<QQuickItem*> out;
        collect(window->contentItem(), QString::fromUtf8(name), out);
        return out;
    }
    static void collect(QQuickItem* under, const QString& name, QList<QQuickItem*>& out) {
        for (QQuickItem* child : under->childItems()) {
            if (!child->isVisible()) continue;
            if (child->objectName() == name) out << child;
            collect(child, name, out);
        }
    }
    QString textOf(const char* name) {
        QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QString();
    }
    void tap(const char* name) {
        settle();
        QQuickItem* i = item(name);
        ASSERT_TRUE(i) << name;
        pointer->click(i->mapToScene(QPointF(i->width() / 2, i->height() / 2)));
        settle();
    }
    // Clicks into the field and types `text` one key at a time, then Enter.
    void typeAndSend(const char* field, const QString& text) {
        tap(field);
        QQuickItem* input = item(field);
        ASSERT_TRUE(input && input->hasActiveFocus()) << field;
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(window.get(), Qt::Key_Return);
        settle();
    }

    orvel::test::SettingsKit settings;
    std::shared_ptr<ScriptedBackend> backend = std::make_shared<ScriptedBackend>();
    std::shared_ptr<ShellHooks> hooks = std::make_shared<ShellHooks>();
    std::shared_ptr<shell::Router> router;
    std::unique_ptr<ProviderScope> scope;
    QDateTime now{QDate(2026, 4, 21), QTime(12, 0)};
    // Demo mode unless a test configures a server.
    data::ServerConfig serverConfig;
};

}  // namespace orvel::assistant::test
