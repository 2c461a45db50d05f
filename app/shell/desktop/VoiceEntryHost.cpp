#include "shell/desktop/VoiceEntryHost.h"

#include <QGuiApplication>

#include "core/async/Spawn.h"
#include "core/host/GlobalHotkeyService.h"
#include "shell/ShellLog.h"

namespace orvel::shell {

namespace {

// Registration is not awaited; a host that fails is logged, not recorded as a crash.
QCoro::Task<> registerQuietly(QPointer<GlobalHotkeyService> hotkeys) {
    try {
        co_await hotkeys->registerHotkey(defaultHotkeyCandidates());
    } catch (const std::exception& e) {
        qCWarning(lcShell) << "global hotkey registration failed:" << e.what();
    }
}

}  // namespace

VoiceEntryHost::VoiceEntryHost(GlobalHotkeyService* hotkeys, VoiceEntryHooks hooks, QObject* parent)
    : QObject(parent), hotkeys_(hotkeys), hooks_(std::move(hooks)) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            setVisibility(state == Qt::ApplicationActive ? AppVisibility::Foreground : AppVisibility::Background);
        });
    }
    if (hotkeys_) {
        connect(hotkeys_, &GlobalHotkeyService::pressed, this, [this]() {
            if (hooks_.askAssistantFromHotkey) hooks_.askAssistantFromHotkey();
        });
        spawn(registerQuietly(hotkeys_));
    }
}

void VoiceEntryHost::setVisibility(AppVisibility visibility) {
    if (visibility == visibility_) return;
    visibility_ = visibility;
    if (hooks_.visibilityChanged) hooks_.visibilityChanged(visibility);
}

}  // namespace orvel::shell
