#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/async/Clock.h"
#include "core/hooks/ShellHooks.h"
#include "core/host/VoiceErrorTimer.h"

namespace orvel {
class GlobalHotkeyService;
}

namespace orvel::shell {

// What the voice entry host connects: hotkey presses and the application's visibility go to the
// assistant, whose voice strip the host shows over the pages.
struct VoiceEntryHooks {
    // Asks the assistant for a request from the hotkey, without text.
    std::function<void()> askAssistantFromHotkey;
    // The application's visibility changed (the wake-word mode follows it).
    std::function<void(AppVisibility)> visibilityChanged;
};

class VoiceEntryHost : public QObject {
    Q_OBJECT
public:
    VoiceEntryHost(GlobalHotkeyService* hotkeys, VoiceEntryHooks hooks, QObject* parent = nullptr);

    AppVisibility visibility() const { return visibility_; }
    void setVisibility(AppVisibility visibility);

private:
    QPointer<GlobalHotkeyService> hotkeys_;
    VoiceEntryHooks hooks_;
    AppVisibility visibility_ = AppVisibility::Foreground;
};

}  // namespace orvel::shell
