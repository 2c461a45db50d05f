/*
 * Backs the desktop settings with the autostart switch and the list of shortcuts, in Russian or
 * English. load and toggleAutostart ask the hub in a coroutine, store its answer and emit changed;
 * the text getters pick their language on each call, so the same signal also refreshes them after
 * setEnglish. Without a hub both requests do nothing and the texts still work.
 */
#include "foundation/desktop/DesktopSettingsModel.h"

#include "foundation/async/Spawn.h"
#include "foundation/desktop/DesktopEventHub.h"
#include "foundation/shell/Bilingual.h"

namespace orvel {

namespace {

constexpr Bilingual kAutostartTitle{"Запускать вместе с компьютером", "Launch at startup"};
constexpr Bilingual kAutostartSubtitle{"Orvel будет ждать в трее", "Orvel will wait in the tray"};
constexpr Bilingual kTurnOff{"Выключить", "Turn off"};
constexpr Bilingual kTurnOn{"Включить", "Turn on"};
constexpr Bilingual kShortcuts{"Горячие клавиши", "Keyboard shortcuts"};
constexpr Bilingual kGotIt{"Понятно", "Got it"};

struct ShortcutLine {
    const char* keys;
    Bilingual description;
};
constexpr ShortcutLine kLines[] = {
    {"Ctrl+1 … Ctrl+4", {"Чаты, Лента, Orvel, Звонки", "Chats, Feed, Orvel, Calls"}},
    {"Ctrl+N", {"Новый чат", "New chat"}},
    {"Ctrl+J", {"Показать или спрятать панель Orvel", "Show or hide the Orvel panel"}},
    {"Ctrl+,", {"Настройки", "Settings"}},
    {"Esc", {"Закрыть открытый чат", "Close the open chat"}},
};

}  // namespace

DesktopSettingsModel::DesktopSettingsModel(DesktopEventHub* hub, bool english, QObject* parent)
    : QObject(parent), hub_(hub), english_(english) {}

void DesktopSettingsModel::load() {
    if (!hub_) return;
    // The pointers are passed as parameters because a coroutine keeps copies of those in its
    // frame; captures would die with the temporary lambda at the first suspension.
    spawn([](QPointer<DesktopEventHub> hub, QPointer<DesktopSettingsModel> self) -> QCoro::Task<> {
        const bool on = co_await hub->autostart();
        // The model may have been destroyed during the wait, in which case its QPointer is null.
        if (!self) co_return;
        self->enabled_ = on;
        emit self->changed();
    }(hub_, this));
}

void DesktopSettingsModel::toggleAutostart() {
    // One request at a time: further clicks are ignored until busy_ is cleared below.
    if (!hub_ || busy_) return;
    busy_ = true;
    emit changed();
    // A state not yet known counts as off, so the first toggle then asks to turn autostart on.
    const bool target = !enabled_.value_or(false);
    spawn([](QPointer<DesktopEventHub> hub, QPointer<DesktopSettingsModel> self, bool target) -> QCoro::Task<> {
        const bool ok = co_await hub->setAutostart(target);
        if (!self) co_return;
        // A refused change keeps the old state, but busy_ is cleared either way so that the user
        // can try again.
        if (ok) self->enabled_ = target;
        self->busy_ = false;
        emit self->changed();
    }(hub_, this, target));
}

void DesktopSettingsModel::setEnglish(bool english) {
    if (english == english_) return;
    english_ = english;
    emit changed();
}

QString DesktopSettingsModel::autostartTitle() const { return kAutostartTitle.pick(english_); }
QString DesktopSettingsModel::autostartSubtitle() const { return kAutostartSubtitle.pick(english_); }
QString DesktopSettingsModel::autostartAction() const {
    // An empty optional doesn't equal true, so the action reads "Turn on" until the state is
    // known.
    return (enabled_ == true ? kTurnOff : kTurnOn).pick(english_);
}
QString DesktopSettingsModel::shortcutsTitle() const { return kShortcuts.pick(english_); }
QString DesktopSettingsModel::dialogAction() const { return kGotIt.pick(english_); }

QVariantList DesktopSettingsModel::shortcutLines() const {
    QVariantList lines;
    // Gives lines such as "Ctrl+N — New chat". The keys need fromUtf8 because the first entry
    // contains an ellipsis character.
    for (const ShortcutLine& line : kLines)
        lines.append(QString::fromUtf8(line.keys) + QStringLiteral(" — ") + line.description.pick(english_));
    return lines;
}

}  // namespace orvel
