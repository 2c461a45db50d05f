/*
 * Checks the desktop shell and its settings section against a fake host reached through the
 * messenger and the event hub. In one direction the host calls the app with drops and notification
 * clicks, and the shell passes them on through hooks that the fixture records. In the other, the
 * shell and the settings section send requests whose replies arrive later through the event loop,
 * so tests drain or spin before they look. Expected texts are Russian unless an EnglishTexts
 * object is alive.
 */
#include <gtest/gtest.h>

#include "support/EnglishTexts.h"
#include "support/QtPrinters.h"

#include "core/async/Spawn.h"
#include "core/host/DesktopEventHub.h"
#include "shell/desktop/DesktopSettingsModel.h"
#include "shell/desktop/DesktopShell.h"
#include "support/FakeHost.h"
#include "support/FakeTime.h"

namespace orvel::shell {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using test::FakeHost;
using test::spinUntil;
using Answer = FakeHost::Answer;

// The desktop shell over a fake host, with its hooks recorded.
struct ShellFixture : ::testing::Test {
    engine::EngineMessenger messenger;
    FakeHost host{messenger, "orvel/desktop"};
    DesktopEventHub hub{messenger.appSide()};
    QList<QStringList> pending;
    QStringList imported, went, pushed;
    QList<std::optional<QString>> chatToOpen;
    bool wide = true;
    // Declared last because the hooks write to the lists above and read wide, which must exist for
    // as long as the shell does. The hooks are, in order: pending files, model import, go to a
    // location, push a page, open a chat in the pane, and the wide-window query.
    DesktopShell shell{hub,
                       {[this](const QStringList& p) { pending << p; }, [this](const QString& p) { imported << p; },
                        [this](const QString& l) { went << l; }, [this](const QString& l) { pushed << l; },
                        [this](const std::optional<QString>& id) { chatToOpen << id; }, [this] { return wide; }}};

    ShellFixture() { host.on("notify", Answer::of(true)); }

    void settle() { test::drainEvents(); }
};

// A drop with several model files imports only the first, so c.gguf goes nowhere: it is not
// imported and not attached either.
TEST_F(ShellFixture, ADropSplitsModelFilesFromAttachments) {
    host.callApp("onDrop", EncodableMap{{"paths", EncodableList{"/d/A.GGUF", "/d/b.pdf", "/d/c.gguf"}}});
    EXPECT_EQ(pending, QList<QStringList>{{"/d/b.pdf"}});
    EXPECT_EQ(imported, QStringList{"/d/A.GGUF"}) << "only the first model file of a drop";

    // With no other file in the drop the pending hook is not called at all, so its count stays at
    // 1 while the imports grow to 2.
    host.callApp("onDrop", EncodableMap{{"paths", EncodableList{"/d/only.gguf"}}});
    EXPECT_EQ(pending.size(), 1) << "no empty attachment list";
    EXPECT_EQ(imported.size(), 2);
}

TEST_F(ShellFixture, OneNotificationForTwoGrowingChatsWhileInactiveNoneWhileActive) {
    shell.chatListChanged(std::nullopt);
    // This list is the starting point. The later step raises a from 0 to 1 and b from 0 to 4, and
    // the single notification carries the tag of a, the first in the list.
    shell.chatListChanged(std::vector<ChatUnread>{{"a", 0}, {"b", 0}});
    shell.setActive(false);
    shell.chatListChanged(std::vector<ChatUnread>{{"a", 1}, {"b", 4}});
    settle();
    ASSERT_EQ(host.calls().size(), 1u);
    const auto& args = host.calls()[0].arguments;
    EXPECT_EQ(args.find("title")->asString(), QStringLiteral("Откройте Orvel"));
    EXPECT_EQ(args.find("body")->asString(), DesktopShell::notificationBody());
    EXPECT_EQ(args.find("tag")->asString(), QStringLiteral("a"));

    shell.setActive(true);
    shell.chatListChanged(std::vector<ChatUnread>{{"a", 2}, {"b", 9}});
    shell.setActive(false);
    // The same counts as in the active call before, so nothing has grown. Had the active call not
    // been remembered, a going from 1 to 2 would notify here.
    shell.chatListChanged(std::vector<ChatUnread>{{"a", 2}, {"b", 9}});
    test::EnglishTexts english;
    // Only b grows, from 9 to 10, which makes the second notification. Its title is English
    // although the shell was created earlier, so the text is looked up when it is sent.
    shell.chatListChanged(std::vector<ChatUnread>{{"a", 2}, {"b", 10}});
    settle();
    ASSERT_EQ(host.calls().size(), 2u) << "messages that came while active never notify";
    EXPECT_EQ(host.calls()[1].arguments.find("title")->asString(), QStringLiteral("Open Orvel"));
    EXPECT_EQ(host.calls()[1].arguments.find("tag")->asString(), QStringLiteral("b"));
}

TEST_F(ShellFixture, AClickOpensTheChatInThePaneOrAsAPageOnANarrowWindow) {
    host.callApp("onNotificationClick", EncodableMap{{"tag", ""}});
    // A missing tag is handled like an empty one.
    host.callApp("onNotificationClick", EncodableMap{});
    EXPECT_TRUE(went.isEmpty()) << "an empty tag does not navigate";

    // On a wide window the shell goes to the chat list and hands the raw id to the pane hook.
    host.callApp("onNotificationClick", EncodableMap{{"tag", "dm:a:b"}});
    EXPECT_EQ(went, QStringList{"/chats"});
    EXPECT_EQ(chatToOpen, (QList<std::optional<QString>>{QString("dm:a:b")}));
    EXPECT_TRUE(pushed.isEmpty());

    wide = false;
    host.callApp("onNotificationClick", EncodableMap{{"tag", "dm:a:b"}});
    EXPECT_EQ(went, (QStringList{"/chats", "/chats"}));
    // On a narrow window the chat is a page above the list. Its id becomes part of a path, so the
    // colons are encoded as %3A, and the pane hook is not called again.
    EXPECT_EQ(pushed, QStringList{"/chat/dm%3Aa%3Ab"});
    EXPECT_EQ(chatToOpen.size(), 1);
}

// The settings section over a fake host whose start-up entry can be switched.
struct SettingsFixture : ::testing::Test {
    engine::EngineMessenger messenger;
    FakeHost host{messenger, "orvel/desktop"};
    DesktopEventHub hub{messenger.appSide()};
    bool entry = false;
    bool refuse = false;

    SettingsFixture() {
        host.on("autostart", [this](const engine::MethodCall&) { return Answer::of(entry); });
        host.on("setAutostart", [this](const engine::MethodCall& call) {
            // A refusal answers false and leaves entry as it was.
            if (refuse) return Answer::of(false);
            entry = call.arguments.find("enabled")->asBool().value_or(false);
            return Answer::of(true);
        });
    }
};

TEST_F(SettingsFixture, TogglesTheStartupEntryThroughTheHost) {
    entry = true;
    DesktopSettingsModel section(&hub);
    // The state is unknown until load has been answered, and unknown is shown with the same label
    // as off.
    EXPECT_FALSE(section.enabled().has_value());
    EXPECT_EQ(section.autostartAction(), QStringLiteral("Включить")) << "before the host answers";
    section.load();
    ASSERT_TRUE(spinUntil([&] { return section.enabled().has_value(); }));
    EXPECT_EQ(section.autostartAction(), QStringLiteral("Выключить"));
    EXPECT_FALSE(section.autostartActionIsAccent());

    section.toggleAutostart();
    section.toggleAutostart();  // a second tap while the first runs is ignored
    // The wait relies on busy being set within toggleAutostart itself; otherwise it would end
    // before the host had been asked.
    ASSERT_TRUE(spinUntil([&] { return !section.busy(); }));
    EXPECT_FALSE(entry);
    EXPECT_EQ(section.enabled(), false);
    EXPECT_EQ(section.autostartAction(), QStringLiteral("Включить"));
    // Two setAutostart entries here would mean that the second tap had got through and switched
    // the entry back on.
    EXPECT_EQ(host.methods(), (QStringList{"autostart", "setAutostart"}));

    refuse = true;
    // The section shows off, so this tap asks to enable. The host says no and off stays.
    section.toggleAutostart();
    ASSERT_TRUE(spinUntil([&] { return !section.busy(); }));
    EXPECT_EQ(section.enabled(), false) << "a refusal leaves the shown state";
}

TEST_F(SettingsFixture, ATapBeforeTheAnswerAsksToEnableAndAMissingHostChangesNothing) {
    test::EnglishTexts english;
    DesktopSettingsModel section(&hub);
    // Without load the state is still unknown, and a toggle from unknown asks for on. The host's
    // entry goes from false to true, and the section then offers to turn it off.
    section.toggleAutostart();
    ASSERT_TRUE(spinUntil([&] { return !section.busy(); }));
    EXPECT_TRUE(entry);
    EXPECT_EQ(section.autostartAction(), QStringLiteral("Turn off"));

    // This messenger has no host behind it. A load still ends, with false instead of unknown, and
    // a toggle finishes without changing that.
    engine::EngineMessenger bare;
    DesktopEventHub lonely(bare.appSide());
    DesktopSettingsModel without(&lonely);
    without.load();
    ASSERT_TRUE(spinUntil([&] { return without.enabled().has_value(); }));
    EXPECT_EQ(without.enabled(), false);
    without.toggleAutostart();
    ASSERT_TRUE(spinUntil([&] { return !without.busy(); }));
    EXPECT_EQ(without.enabled(), false);
    EXPECT_EQ(without.autostartAction(), QStringLiteral("Turn on"));
}

TEST_F(SettingsFixture, TheDialogListsTheShortcutsWithCtrlInBothLanguages) {
    DesktopSettingsModel section(&hub);
    const QStringList ru = QVariant(section.shortcutLines()).toStringList();
    ASSERT_EQ(ru.size(), 5);
    EXPECT_EQ(ru[0], QStringLiteral("Ctrl+1 … Ctrl+4 — Чаты, Лента, Orvel, Звонки"));
    EXPECT_EQ(ru[3], QStringLiteral("Ctrl+, — Настройки"));
    EXPECT_EQ(ru[4], QStringLiteral("Esc — Закрыть открытый чат"));
    EXPECT_EQ(section.dialogAction(), QStringLiteral("Понятно"));
    EXPECT_EQ(section.shortcutsTitle(), QStringLiteral("Горячие клавиши"));
    // The same section object now answers in English, so its texts are not fixed when it is
    // created.
    test::EnglishTexts english;
    const QStringList en = QVariant(section.shortcutLines()).toStringList();
    EXPECT_EQ(en[2], QStringLiteral("Ctrl+J — Show or hide the Orvel panel"));
    EXPECT_EQ(section.autostartTitle(), QStringLiteral("Launch at startup"));
    EXPECT_EQ(section.autostartSubtitle(), QStringLiteral("Orvel will wait in the tray"));
    EXPECT_EQ(section.dialogAction(), QStringLiteral("Got it"));
}

TEST(SettingsSection, AnAnswerAfterTheSectionIsGoneIsDropped) {
    engine::EngineMessenger messenger;
    FakeHost host(messenger, "orvel/desktop");
    host.on("autostart", Answer::of(true));
    DesktopEventHub hub(messenger.appSide());
    DesktopSettingsModel survivor(&hub);
    int changes = 0;
    QObject::connect(&survivor, &DesktopSettingsModel::changed, [&] { ++changes; });
    {
        // The section is destroyed while its request is pending, so the reply finds no object to
        // update.
        DesktopSettingsModel section(&hub);
        section.load();
    }
    survivor.load();  // answered after the gone section's answer
    ASSERT_TRUE(spinUntil([&] { return survivor.enabled().has_value(); }));
    // Both requests did reach the host, so the single change is the survivor's own and not the
    // result of a request that was never sent.
    EXPECT_EQ(host.calls().size(), 2u);
    EXPECT_EQ(changes, 1) << "the gone section's answer reaches no other section";
}

}  // namespace
}  // namespace orvel::shell
