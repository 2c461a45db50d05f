/*
 * Takes one key combination system-wide from the X server and calls onPressed once for each fresh
 * press. grab() turns the character into a keycode and asks for the key under each lock-key state;
 * the server then sends key events to this connection. A socket notifier leads to readEvents(),
 * which matches them against grab_ and lets repeats_ drop auto-repeat. A queued readEvents()
 * follows each grab and ungrab, because those calls can take events off the socket themselves.
 */
#include "platform/linux/XcbHotkey.h"

#include <QMetaObject>
#include <cstdlib>
#include <xcb/xcb.h>

#include "HostLog.h"

namespace orvel::host {

namespace {

constexpr uint32_t kNumLockKeysym = 0xff7f;
constexpr uint16_t kUsedModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

}  // namespace

bool KeyRepeatFilter::press(uint32_t time) {
    // With auto-repeat as release and press pairs: press 100 is new, release 600 then press 600 is
    // a repeat, release 650 then press 900 is new again.
    const bool repeat = held_ || lastRelease_ == time;
    held_ = true;
    return !repeat;
}

void KeyRepeatFilter::release(uint32_t time) {
    held_ = false;
    lastRelease_ = time;
}

XcbHotkey::XcbHotkey(const QByteArray& display, QObject* parent) : QObject(parent) {
    int screenNumber = 0;
    connection_ = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    // xcb_connect returns an object even on failure, so the error is asked for separately and the
    // destructor still has to disconnect it. root_ stays 0 here.
    if (xcb_connection_has_error(connection_)) {
        qCInfo(lcHost) << "no X11 display for the global hotkey";
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem > 0) root_ = screens.data->root;
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
}

XcbHotkey::~XcbHotkey() {
    // The ungrab needs the live connection, and the notifier must be gone before disconnecting
    // closes the descriptor it watches.
    release();
    notifier_.reset();
    if (connection_) xcb_disconnect(connection_);
}

bool XcbHotkey::isConnected() const { return connection_ && !xcb_connection_has_error(connection_) && root_ != 0; }

std::optional<uint8_t> XcbHotkey::keycodeOf(uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // X11 keycodes lie between 8 and 255, so the count is at most 248 and fits the byte the
    // request takes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto mapping = own(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, uint8_t(count)), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0) return std::nullopt;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKeycode = mapping->keysyms_per_keycode;
    // The unshifted symbol first, so "k" finds the K key and not a symbol it gives with a modifier.
    for (int column = 0; column < qMin(perKeycode, 2); ++column)
        for (int i = 0; i < count; ++i)
            if (keysyms[i * perKeycode + column] == keysym) return uint8_t(setup->min_keycode + i);
    return std::nullopt;
}

uint16_t XcbHotkey::numLockMask() {
    const std::optional<uint8_t> numLock = keycodeOf(kNumLockKeysym);
    if (!numLock) return 0;
    auto mapping = own(xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr));
    if (!mapping) return 0;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    // The reply holds eight rows of keycodes, one for each modifier bit from Shift up. Num Lock
    // found in row 4 gives 1 << 4 = 0x10, which is Mod2.
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            if (keycodes[modifier * perModifier + i] == *numLock) return uint16_t(1u << modifier);
    return 0;
}

QList<uint16_t> XcbHotkey::lockVariants() {
    const uint16_t numLock = numLockMask();
    QList<uint16_t> variants = {0, XCB_MOD_MASK_LOCK};
    // With Num Lock on 0x10 the variants are 0, 0x02, 0x10 and 0x12. If it shares a bit with a
    // modifier a hotkey can use, it is left out, since adding that bit would grab a different
    // combination.
    if (numLock != 0 && (numLock & kUsedModifiers) == 0) variants << numLock << uint16_t(numLock | XCB_MOD_MASK_LOCK);
    return variants;
}

bool XcbHotkey::grab(char key, HotkeyModifiers modifiers) {
    // The former key is given up first, so after a failed grab no hotkey is active.
    release();
    if (!isConnected()) return false;
    // The keysyms of the space bar and of the Latin letters are their character codes.
    const std::optional<uint8_t> keycode = keycodeOf(uint32_t(uint8_t(key)));
    if (!keycode) return false;
    uint16_t mask = 0;
    if (modifiers.ctrl) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers.alt) mask |= XCB_MOD_MASK_1;
    if (modifiers.shift) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers.meta) mask |= XCB_MOD_MASK_4;
    const Grab wanted{*keycode, mask};
    bool taken = true;
    for (const uint16_t variant : lockVariants()) {
        // The checked request waits for the server's answer, which is how a combination held by
        // another client is noticed.
        xcb_generic_error_t* error =
            xcb_request_check(connection_, xcb_grab_key_checked(connection_, 1, root_, uint16_t(mask | variant),
                                                                *keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            std::free(error);
            taken = false;
        }
    }
    // A partial success is undone as a whole, so the hotkey never works under just some lock
    // states. Ungrabbing a variant that was not obtained does nothing.
    if (!taken) {
        // Another program holds the combination (or one of its lock-key forms).
        ungrab(wanted);
    } else {
        grab_ = wanted;
        repeats_.reset();
    }
    // Waiting for replies may have moved key events into xcb's own queue, where the notifier
    // cannot see them. The read is queued so that onPressed does not run inside grab().
    QMetaObject::invokeMethod(
        this, [this] { readEvents(); }, Qt::QueuedConnection);
    return taken;
}

void XcbHotkey::ungrab(const Grab& grab) {
    for (const uint16_t variant : lockVariants())
        xcb_ungrab_key(connection_, grab.keycode, root_, uint16_t(grab.modifiers | variant));
    xcb_flush(connection_);
}

void XcbHotkey::release() {
    if (!grab_ || !isConnected()) return;
    ungrab(*grab_);
    grab_.reset();
    QMetaObject::invokeMethod(
        this, [this] { readEvents(); }, Qt::QueuedConnection);
}

void XcbHotkey::readEvents() {
    if (!connection_) return;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
        auto event = own(raw);
        // The top bit only marks events made with SendEvent; the type is in the lower seven.
        const uint8_t type = event->response_type & 0x7f;
        if (!grab_ || (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)) continue;
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
        if (key->detail != grab_->keycode) continue;
        // Releases are matched by keycode alone: the user may let go of Ctrl before the letter,
        // and a release missed for that reason would make the next press look like a repeat.
        if (type == XCB_KEY_RELEASE) {
            repeats_.release(key->time);
            continue;
        }
        // Lock keys and mouse buttons are masked out: Ctrl with Num Lock on 0x10 arrives as 0x14
        // and compares as 0x04.
        if ((key->state & kUsedModifiers) != grab_->modifiers) continue;
        if (repeats_.press(key->time) && onPressed) onPressed();
    }
    // A broken connection leaves the socket readable, so an enabled notifier would fire without
    // end.
    if (xcb_connection_has_error(connection_) && notifier_) notifier_->setEnabled(false);
}

}  // namespace orvel::host
