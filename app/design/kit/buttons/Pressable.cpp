/*
 * Turns mouse and keyboard input into calls of a script action and tracks hover, press and focus
 * for the view. A new action or busy state runs updateInteractive, which switches input acceptance
 * on or off. Taps and confirm keys both end in activate, which checks interactive again before it
 * emits tapped and calls the action.
 */
#include "design/kit/buttons/Pressable.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>

#include "design/DesignLog.h"

namespace orvel::design {

Pressable::Pressable(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setActiveFocusOnTab(false);
}

void Pressable::setAction(const QJSValue& action) {
    action_ = action;
    updateInteractive();
    emit actionChanged();
}

void Pressable::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    updateInteractive();
    emit actionChanged();
}

void Pressable::updateInteractive() {
    const bool on = interactive();
    // Focus is given up on turning off, so the keyboard is not left on a control that no longer
    // reacts.
    if (!on && hasActiveFocus()) setFocus(false);
    setAcceptedMouseButtons(on ? Qt::LeftButton : Qt::NoButton);
    setAcceptHoverEvents(on);
    setActiveFocusOnTab(on);
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // A disabled control reports neither hover, press nor focus.
    if (!on && (hovered_ || pressed_ || focused_)) setFlags(false, false, false);
}

void Pressable::setFlags(bool hovered, bool pressed, bool focused) {
    const bool changed = hovered != hovered_ || pressed != pressed_ || focused != focused_;
    // All three fields are stored before any signal goes out, so handlers see a consistent set.
    // highlightChanged follows even when no flag changed.
    hovered_ = hovered;
    pressed_ = pressed;
    focused_ = focused;
    if (changed) emit flagsChanged();
    emit highlightChanged(highlight());
}

bool Pressable::activate() {
    if (!interactive()) return false;
    QJSValue action = action_;  // the action may replace itself while it runs
    emit tapped();
    const QJSValue result = action.call();
    // An action that throws is logged but still counts as activated, so its key press stays
    // consumed.
    if (result.isError()) qCWarning(lcDesign) << "button action failed";
    return true;
}

void Pressable::mousePressEvent(QMouseEvent* event) {
    if (!interactive() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Scene coordinates keep the slop measurement valid if the item itself moves during the press.
    pressAt_ = event->scenePosition();
    setFlags(hovered_, true, focused_);
    event->accept();
}

void Pressable::mouseMoveEvent(QMouseEvent* event) {
    // Passing the slop cancels the press for good: moving back does not restore it, and the
    // release then activates nothing.
    if (pressed_ && QLineF(pressAt_, event->scenePosition()).length() > kTapSlop) setFlags(hovered_, false, focused_);
}

void Pressable::mouseReleaseEvent(QMouseEvent* event) {
    // Read before the flag is cleared; the view is already unpressed when the action runs.
    const bool wasPressed = pressed_;
    setFlags(hovered_, false, focused_);
    if (wasPressed && contains(event->position())) activate();
}

void Pressable::mouseUngrabEvent() {
    // Losing the grab to another item ends the press without activating.
    if (pressed_) setFlags(hovered_, false, focused_);
}

void Pressable::hoverEnterEvent(QHoverEvent*) {
    if (interactive()) setFlags(true, pressed_, focused_);
}

void Pressable::hoverLeaveEvent(QHoverEvent*) {
    if (hovered_) setFlags(false, pressed_, focused_);
}

void Pressable::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Select:
            // Auto-repeat is skipped, so a held key fires once. Keys not consumed here are ignored
            // below and travel on to the parent.
            if (!event->isAutoRepeat() && activate()) {
                event->accept();
                return;
            }
            break;
        default:
            break;
    }
    event->ignore();
}

void Pressable::focusInEvent(QFocusEvent* event) {
    QQuickItem::focusInEvent(event);
    // Only focus reached with the keyboard shows the highlight.
    const bool keyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                          event->reason() == Qt::ShortcutFocusReason;
    if (interactive() && keyboard) setFlags(hovered_, pressed_, true);
}

void Pressable::focusOutEvent(QFocusEvent* event) {
    QQuickItem::focusOutEvent(event);
    // Clears the flag however focus was lost, whatever the reason.
    if (focused_) setFlags(hovered_, pressed_, false);
}

}  // namespace orvel::design
