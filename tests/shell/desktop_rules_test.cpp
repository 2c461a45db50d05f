/*
 * Checks the desktop rules that need no host or event loop: the cap on pending files, the split of
 * a drop, the choice of chat to notify about, the hotkey candidates and the keyboard shortcuts.
 * Most are plain functions compared with expected values. UnreadWatch is the exception, because it
 * remembers the previous list, so the calls in its test depend on their order.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "core/host/DropRules.h"
#include "core/host/HotkeyCombo.h"
#include "shell/desktop/ShortcutMap.h"
#include "shell/desktop/UnreadWatch.h"

namespace orvel::shell {
namespace {

// Makes n distinct names in order, so paths("b", 2) is b0, b1 and a cut list shows exactly which
// entries were kept.
QStringList paths(const char* prefix, int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) out << QStringLiteral("%1%2").arg(prefix).arg(i);
    return out;
}

// The limit applies to the total: 18 waiting plus 5 new leaves room for b0 and b1 only, and a full
// list takes nothing more. Duplicates are kept, so the same path may stand twice.
TEST(PendingFiles, KeepsAtMostTwentyAndDropsTheNewestOverflow) {
    EXPECT_EQ(appendPendingFiles({}, paths("a", 25)), paths("a", 20));
    const QStringList eighteen = paths("a", 18);
    const QStringList five = paths("b", 5);
    EXPECT_EQ(appendPendingFiles(eighteen, five), eighteen + five.mid(0, 2));
    EXPECT_EQ(appendPendingFiles(paths("a", 20), {"x"}), paths("a", 20));
    EXPECT_EQ(appendPendingFiles({"a"}, {"a"}), (QStringList{"a", "a"}));
}

// Only the end of the path counts, and it needs the dot: c.gguf.txt and a file named just gguf are
// ordinary files. Both lists keep the drop's order and the original letter case.
TEST(PendingFiles, ModelFilesAreKnownByTheirLowerCasedEnding) {
    const DropSplit split = splitDrop({"/d/A.GGUF", "/d/b.pdf", "/d/c.gguf.txt", "/d/m.Gguf", "/d/gguf"});
    EXPECT_EQ(split.models, (QStringList{"/d/A.GGUF", "/d/m.Gguf"}));
    EXPECT_EQ(split.others, (QStringList{"/d/b.pdf", "/d/c.gguf.txt", "/d/gguf"}));
}

// The second argument says whether the app is active. Each call is compared with the list given in
// the call before, so the lines can't be reordered or removed on their own.
TEST(UnreadWatchRules, NotifiesOnceForTheFirstGrowingChatOnlyWhileInactive) {
    UnreadWatch watch;
    EXPECT_EQ(watch.update({{"a", 5}, {"b", 1}}, false), std::nullopt) << "the list seen at start never notifies";
    // Here b grew from 1 to 2 and c is new with 1, so both qualify, but a call returns one chat at
    // most.
    EXPECT_EQ(watch.update({{"a", 5}, {"b", 2}, {"c", 1}}, false), QStringLiteral("b")) << "first in list order";
    EXPECT_EQ(watch.update({{"c", 2}, {"b", 3}}, false), QStringLiteral("c"));
    // The active call still stores the count of 9. Without that, the next inactive call would
    // compare 9 with the old 2 and notify late.
    EXPECT_EQ(watch.update({{"c", 9}}, true), std::nullopt) << "active: no notification";
    EXPECT_EQ(watch.update({{"c", 9}}, false), std::nullopt) << "and none later for those messages";
    EXPECT_EQ(watch.update({{"c", 3}}, false), std::nullopt) << "a count that fell";
    EXPECT_EQ(watch.update({{"d", 1}}, false), QStringLiteral("d")) << "a new chat counts from 0";
    // An empty list clears what was known, so the next list is taken as a new starting point, like
    // the one at start. That is why e with 4 is silent although d with 1 was not.
    EXPECT_EQ(watch.update({}, false), std::nullopt);
    EXPECT_EQ(watch.update({{"e", 4}}, false), std::nullopt) << "after an empty list nothing is known";
}

TEST(Hotkeys, CandidatesInOrderAndTheSkipRule) {
    const auto candidates = defaultHotkeyCandidates();
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0].describe(), QStringLiteral("Ctrl+Alt+Space"));
    EXPECT_EQ(candidates[1].describe(), QStringLiteral("Ctrl+Alt+O"));
    EXPECT_EQ(candidates[2].describe(), QStringLiteral("Ctrl+Alt+Shift+O"));
    for (const HotkeyCombo& c : candidates) {
        EXPECT_FALSE(c.isSkipped());
        EXPECT_TRUE(c.isWellFormed());
    }
    // Only certain combinations without Ctrl are skipped: Alt+Space and Alt+Shift+O are, plain
    // Alt+O is not.
    EXPECT_TRUE((HotkeyCombo{"space", false, true, false, false}.isSkipped()));
    EXPECT_TRUE((HotkeyCombo{"o", false, true, true, false}.isSkipped()));
    EXPECT_FALSE((HotkeyCombo{"o", false, true, false, false}.isSkipped()));
    // Ctrl is set in both of these, so it is the key name that is rejected: an upper-case letter
    // in one, an unlisted name in the other.
    EXPECT_FALSE((HotkeyCombo{"O", true, false, false, false}.isWellFormed()));
    EXPECT_FALSE((HotkeyCombo{"enter", true, false, false, false}.isWellFormed()));

    const auto args = candidates[2].toArguments();
    const auto* map = args.getIf<engine::EncodableMap>();
    ASSERT_TRUE(map);
    ASSERT_EQ(map->size(), 5u);
    const char* keys[] = {"key", "ctrl", "alt", "shift", "meta"};
    // Entries are read by index, so this fixes their order as well as their names.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(*(*map)[i].first.getIf<std::string>(), keys[i]);
    EXPECT_EQ(*(*map)[0].second.getIf<std::string>(), "o");
    EXPECT_EQ(*(*map)[3].second.getIf<bool>(), true);
    EXPECT_EQ(*(*map)[4].second.getIf<bool>(), false);
}

// A result of nullopt means the key press is no shortcut. Modifiers must match exactly apart from
// the keypad flag, so Ctrl+Shift+1 is not Ctrl+1. A held key is refused for the new chat page,
// settings and the side panel, but still works for tabs and Escape.
TEST(Shortcuts, ExactModifiersAndNoRepeatForPagesAndThePanel) {
    using A = ShortcutAction;
    const auto ctrl = Qt::ControlModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool repeat;
        std::optional<A> action;
    };
    const Case cases[] = {
        {Qt::Key_1, ctrl, false, A::GoChats},
        {Qt::Key_2, ctrl, false, A::GoFeed},
        {Qt::Key_3, ctrl, false, A::GoAssistant},
        {Qt::Key_4, ctrl, true, A::GoCalls},  // tabs repeat harmlessly
        {Qt::Key_1, ctrl | Qt::KeypadModifier, false, A::GoChats},
        {Qt::Key_1, ctrl | Qt::ShiftModifier, false, std::nullopt},
        {Qt::Key_1, ctrl | Qt::AltModifier, false, std::nullopt},
        {Qt::Key_1, Qt::NoModifier, false, std::nullopt},
        {Qt::Key_5, ctrl, false, std::nullopt},
        {Qt::Key_N, ctrl, false, A::NewChat},
        {Qt::Key_N, ctrl, true, std::nullopt},  // held: one page only
        {Qt::Key_Comma, ctrl, false, A::OpenSettings},
        {Qt::Key_Comma, ctrl, true, std::nullopt},
        {Qt::Key_J, ctrl, false, A::ToggleSidePanel},
        {Qt::Key_J, ctrl, true, std::nullopt},
        {Qt::Key_Escape, Qt::NoModifier, false, A::CloseChat},
        {Qt::Key_Escape, Qt::NoModifier, true, A::CloseChat},
        {Qt::Key_Escape, ctrl, false, std::nullopt},
        {Qt::Key_Left, Qt::AltModifier, false, A::GoBack},
        {Qt::Key_Left, Qt::NoModifier, false, std::nullopt},  // the caret's key in text fields
        {Qt::Key_Left, ctrl, false, std::nullopt},
        {Qt::Key_Back, Qt::NoModifier, false, A::GoBack},
        {Qt::Key_N, Qt::MetaModifier, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // The rows share one check, so the trace names the key, modifiers and repeat flag of the
        // row that failed.
        SCOPED_TRACE(testing::Message() << std::hex << c.key << " mods " << int(c.mods) << " repeat " << c.repeat);
        EXPECT_EQ(shortcutFor(c.key, c.mods, c.repeat), c.action);
    }
    EXPECT_STREQ(shortcutLocation(A::GoAssistant), "/orvel");
    EXPECT_STREQ(shortcutLocation(A::NewChat), "/contacts");
    // Settings open as a page on top of the current one, while a tab such as calls replaces what
    // is shown.
    EXPECT_TRUE(shortcutPushes(A::OpenSettings));
    EXPECT_FALSE(shortcutPushes(A::GoCalls));
}

}  // namespace
}  // namespace orvel::shell
