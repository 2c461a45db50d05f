#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <optional>

#include "platform/GlobalHotkey.h"

struct xcb_connection_t;

namespace orvel::host {

// Tells a new press of a key from the repeats of one held down: X11 auto-repeat sends a release and
// a press with the same time, or (detectable auto-repeat) presses without a release in between.
class KeyRepeatFilter {
public:
    // True when the press at `time` is a new one.
    bool press(uint32_t time);
    void release(uint32_t time);
    void reset() { *this = KeyRepeatFilter(); }

private:
    bool held_ = false;
    std::optional<uint32_t> lastRelease_;
};

// The global hotkey as a passive key grab on the X11 root window, over a connection of its own.
// Only an X11 session has one: under Wayland nothing can take a key system-wide this way.
class XcbHotkey : public QObject, public GlobalHotkey {
public:
    // Connects to `display` (the environment's DISPLAY when empty).
    explicit XcbHotkey(const QByteArray& display, QObject* parent = nullptr);
    ~XcbHotkey() override;

    bool isConnected() const;
    bool grab(char key, HotkeyModifiers modifiers) override;
    void release() override;

private:
    struct Grab {
        uint8_t keycode = 0;
        uint16_t modifiers = 0;
    };

    std::optional<uint8_t> keycodeOf(uint32_t keysym);
    uint16_t numLockMask();
    // The lock-key states a grab is repeated for, so Caps Lock or Num Lock do not hide the key.
    QList<uint16_t> lockVariants();
    void ungrab(const Grab& grab);
    void readEvents();

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::optional<Grab> grab_;
    KeyRepeatFilter repeats_;
};

}  // namespace orvel::host
