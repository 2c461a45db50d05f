#include "shell/desktop/DesktopSettingsModel.h"

#include "core/async/Spawn.h"
#include "core/host/DesktopEventHub.h"
#include "core/host/DesktopProviders.h"
#include "core/providers/ProviderContainer.h"
#include "core/text/AppStrings.h"

namespace orvel::shell {

namespace {

constexpr TextPair kAutostartTitle{u"Запускать вместе с компьютером", u"Launch at startup"};
constexpr TextPair kAutostartSubtitle{u"Orvel будет ждать в трее", u"Orvel will wait in the tray"};
constexpr TextPair kTurnOff{u"Выключить", u"Turn off"};
constexpr TextPair kTurnOn{u"Включить", u"Turn on"};
constexpr TextPair kShortcuts{u"Горячие клавиши", u"Keyboard shortcuts"};
constexpr TextPair kGotIt{u"Понятно", u"Got it"};

struct ShortcutLine {
    const char* keys;
    TextPair description;
};
constexpr ShortcutLine kLines[] = {
    {"Ctrl+1 … Ctrl+4", {u"Чаты, Лента, Orvel, Звонки", u"Chats, Feed, Orvel, Calls"}},
    {"Ctrl+N", {u"Новый чат", u"New chat"}},
    {"Ctrl+J", {u"Показать или спрятать панель Orvel", u"Show or hide the Orvel panel"}},
    {"Ctrl+,", {u"Настройки", u"Settings"}},
    {"Esc", {u"Закрыть открытый чат", u"Close the open chat"}},
};

}  // namespace

DesktopSettingsModel::DesktopSettingsModel(QObject* parent) : ScopedViewModel(parent) {}

DesktopSettingsModel::DesktopSettingsModel(DesktopEventHub* hub, QObject* parent)
    : ScopedViewModel(parent), hub_(hub) {}

void DesktopSettingsModel::attached() {
    if (hub_) return;
    ownHub_ = container()->read(desktopEventHubProvider);
    hub_ = ownHub_.get();
    load();
}

void DesktopSettingsModel::load() {
    if (!hub_) return;
    spawn([](QPointer<DesktopEventHub> hub, QPointer<DesktopSettingsModel> self) -> QCoro::Task<> {
        const bool on = co_await hub->autostart();
        if (!self) co_return;
        self->enabled_ = on;
        emit self->changed();
    }(hub_, this));
}

void DesktopSettingsModel::toggleAutostart() {
    if (!hub_ || busy_) return;
    busy_ = true;
    emit changed();
    const bool target = !enabled_.value_or(false);
    spawn([](QPointer<DesktopEventHub> hub, QPointer<DesktopSettingsModel> self, bool target) -> QCoro::Task<> {
        const bool ok = co_await hub->setAutostart(target);
        if (!self) co_return;
        if (ok) self->enabled_ = target;
        self->busy_ = false;
        emit self->changed();
    }(hub_, this, target));
}

QString DesktopSettingsModel::autostartTitle() const { return uiText(kAutostartTitle); }
QString DesktopSettingsModel::autostartSubtitle() const { return uiText(kAutostartSubtitle); }
QString DesktopSettingsModel::autostartAction() const { return uiText(enabled_ == true ? kTurnOff : kTurnOn); }
QString DesktopSettingsModel::shortcutsTitle() const { return uiText(kShortcuts); }
QString DesktopSettingsModel::dialogAction() const { return uiText(kGotIt); }

QVariantList DesktopSettingsModel::shortcutLines() const {
    QVariantList lines;
    for (const ShortcutLine& line : kLines)
        lines.append(QString::fromUtf8(line.keys) + QStringLiteral(" — ") + uiText(line.description));
    return lines;
}

}  // namespace orvel::shell
