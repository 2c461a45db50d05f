#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/async/Clock.h"
#include "core/hooks/ShellHooks.h"

namespace orvel {

class GlobalHotkeyService;

// Clears a voice error after 3 s unless the voice state changed meanwhile.
class VoiceErrorTimer {
public:
    static constexpr qint64 kClearAfterMs = 3000;

    VoiceErrorTimer(TimerFactory& timers, std::function<void()> resetToIdle)
        : timers_(timers), resetToIdle_(std::move(resetToIdle)) {}

    // Every new voice state; `isError` when it is an error.
    void stateChanged(bool isError);
    void cancel() { timer_.reset(); }
    bool pending() const { return timer_ && timer_->isActive(); }

private:
    TimerFactory& timers_;
    std::function<void()> resetToIdle_;
    std::unique_ptr<TimerHandle> timer_;
    quint64 generation_ = 0;
};

// What the voice entry host connects: the hotkey opens the assistant; the voice parts of this
// edition are inert (no voice controller, no speech channels).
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

}  // namespace orvel
