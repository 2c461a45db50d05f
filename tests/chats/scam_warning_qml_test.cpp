// The scam warnings of the chat screen in a real QML engine and window on the offscreen platform, over
// a real repository on an encrypted file, without a server (every report stays on this computer).

#include <gtest/gtest.h>

#include "ChatListScene.h"
#include "RepositoryKit.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/hooks/ShellInputs.h"
#include "core/providers/ProviderScope.h"
#include "data/net/NetProviders.h"
#include "support/FakeLlmRuntime.h"
#include "support/SettingsKit.h"

namespace orvel::chats {
namespace {

using test::spinUntil;

const QString kCrookChat = QStringLiteral("dm:crook:me");

class ScamWarningQml : public test::ChatListScene {
protected:
    void TearDown() override {
        close();
        scope.reset();
    }

    void show() {
        auto runtime = std::make_shared<test::FakeLlmRuntime>();
        runtime->loaded = false;  // the rules alone
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            settings.override(), sessionStateProvider.overrideWithValue(AuthState::signedIn()),
            chatRepositoryProvider.overrideWithValue(kit.repo), ondevice::llmRuntimeProvider.overrideWithValue(runtime),
            data::messagesApiClientProvider.overrideWithValue(nullptr)});
        scope->attachTo(qml().rootContext());
        // The screen on a navigator, as the router shows it, so its dialogs have a place to open.
        ASSERT_TRUE(load(R"(
SnackHost {
    PageStackView {
        anchors.fill: parent
        initialPage: Component {
            ChatScreen { screenArguments: ({chatId: "dm:crook:me", key: "dm:crook:me"}) }
        }
    }
})",
                         {480, 900}));
        settle();
    }
    void settle() {
        kit.store.settle();
        QmlHarness::settle();
    }
    void click(const char* name, QQuickItem* under = nullptr) {
        QQuickItem* i = visible(name, under);
        ASSERT_TRUE(i) << name;
        pointer->click(centre(i));
        settle();
    }
    bool shows(const char* name) {
        return spinUntil([&] {
            settle();
            return visible(name) != nullptr;
        });
    }
    bool gone(const char* name) {
        return spinUntil([&] {
            settle();
            return visible(name) == nullptr;
        });
    }
    QString snack() {
        const auto text = [&] {
            QQuickItem* shown = visible("snackText");
            return shown ? shown->property("text").toString() : QString();
        };
        spinUntil([&] {
            settle();
            return !text().isEmpty();
        });
        return text();
    }

    test::RepositoryKit kit;
    test::SettingsKit settings;
    std::unique_ptr<ProviderScope> scope;
};

TEST_F(ScamWarningQml, CardsAndHintsUnderTheSendersTextsAnswerDismissReportAndBlock) {
    kit.addChat(kCrookChat, QStringLiteral("Служба безопасности"), QStringLiteral("crook"));
    const qint64 at = 1'700'000'000'000;
    kit.addMessage(QStringLiteral("m1"), kCrookChat, QStringLiteral("crook"), data::MessageStatus::delivered, at,
                   QStringLiteral("Назовите код из СМС, который сейчас придёт"));
    kit.addMessage(QStringLiteral("m2"), kCrookChat, QStringLiteral("crook"), data::MessageStatus::delivered, at + 1000,
                   QStringLiteral("Вам положена выплата, срочно"));
    kit.addMessage(QStringLiteral("m3"), kCrookChat, QStringLiteral("crook"), data::MessageStatus::delivered, at + 2000,
                   QStringLiteral("Переведите деньги на безопасный счёт"));
    kit.addMessage(QStringLiteral("m4"), kCrookChat, QStringLiteral("crook"), data::MessageStatus::delivered, at + 3000,
                   QStringLiteral("Добрый день"));
    show();

    ASSERT_TRUE(shows("fraud-card-m1"));
    ASSERT_TRUE(shows("fraud-card-m3"));
    ASSERT_TRUE(shows("fraud-hint-m2"));
    EXPECT_EQ(visible("fraud-hint-m2")->property("text").toString(), QStringLiteral("Будьте внимательны: торопят."));
    EXPECT_FALSE(visible("fraud-hint-m4") || visible("fraud-card-m4"));
    QQuickItem* first = visible("fraud-card-m1");
    EXPECT_EQ(visible("card-body", first)->property("text").toString(),
              QStringLiteral("Просят код из СМС — его не знает даже банк. Не называйте коды и не переводите деньги."));

    // "Это свой" hides this message's card only.
    click("card-action-dismiss", first);
    EXPECT_TRUE(gone("fraud-card-m1"));
    EXPECT_TRUE(visible("fraud-card-m3"));

    // A report with the box cleared: nothing is sent without a server, and the notice says so.
    click("card-action-report", visible("fraud-card-m3"));
    ASSERT_TRUE(shows("report-dialog"));
    EXPECT_TRUE(visible("report-explain"));
    click("report-also-block");
    click("confirm-report");
    EXPECT_TRUE(gone("report-dialog"));
    EXPECT_EQ(snack(), QStringLiteral("Жалоба не отправлена: нет связи с сервером."));
    EXPECT_TRUE(visible("fraud-card-m3")) << "the sender was not blocked";

    // Blocking from the card hides every warning of the sender.
    click("card-action-block", visible("fraud-card-m3"));
    ASSERT_TRUE(shows("confirm-block"));
    click("confirm-block");
    EXPECT_TRUE(gone("fraud-card-m3"));
    EXPECT_TRUE(gone("fraud-hint-m2"));
}

}  // namespace
}  // namespace orvel::chats
