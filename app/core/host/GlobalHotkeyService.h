#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

#include "core/host/HotkeyCombo.h"
#include "orvel/engine/MethodChannel.h"

namespace orvel {

class TimerFactory;

// The application side of the host's system-wide hotkey (channel "orvel/hotkey"): registers one
// combination, trying candidates in order, and reports presses.
class GlobalHotkeyService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kChannel = "orvel/hotkey";
    // A host that does not answer a call within this time is treated as one without the hotkey.
    static constexpr qint64 kHostReplyTimeoutMs = 5000;

    GlobalHotkeyService(engine::BinaryMessenger* messenger, TimerFactory& timers, QObject* parent = nullptr);
    ~GlobalHotkeyService() override;

    // Releases the current combination, then offers the candidates in order; the accepted one, or none.
    // A platform error from the host fails the call.
    QCoro::Task<std::optional<HotkeyCombo>> registerHotkey(std::vector<HotkeyCombo> candidates);
    QCoro::Task<> unregister();
    const std::optional<HotkeyCombo>& current() const { return current_; }

    // Removes the channel handler; no presses are reported afterwards.
    void dispose();

signals:
    void pressed();

private:
    std::unique_ptr<engine::MethodChannel> channel_;
    TimerFactory& timers_;
    std::optional<HotkeyCombo> current_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvel
