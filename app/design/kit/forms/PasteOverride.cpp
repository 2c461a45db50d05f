/*
 * Filters the target's key events and hands a paste to the asynchronous action, with the field's
 * own paste as fallback. Without a handler the filter leaves the events alone.
 */
#include "design/kit/forms/PasteOverride.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace orvel::design {

void PasteOverride::setTarget(QQuickItem* target) {
    if (target == target_) return;
    if (target_) target_->removeEventFilter(this);
    target_ = target;
    if (target_) target_->installEventFilter(this);
    emit targetChanged();
}

void PasteOverride::setHandler(AsyncOverrideAction::Handler handler) {
    action_ = handler ? std::make_unique<AsyncOverrideAction>(std::move(handler)) : nullptr;
}

void PasteOverride::paste() {
    // The field is captured now, so a later setTarget() does not redirect a pending paste, and the
    // QPointer turns the fallback off if the field is destroyed meanwhile.
    QPointer<QQuickItem> field = target_;
    AsyncOverrideAction::Overridden ordinary;
    ordinary.enabled = [field] { return field && field->property("canPaste").toBool(); };
    ordinary.invoke = [field] {
        if (field) QMetaObject::invokeMethod(field, "paste");
    };
    if (!action_) {
        if (ordinary.enabled()) ordinary.invoke();
        return;
    }
    action_->invoke(std::move(ordinary));
}

bool PasteOverride::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_ && action_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            // ShortcutOverride is only accepted, so that Qt delivers the combination as a key
            // press. The paste runs on that KeyPress, which is then swallowed so the field does
            // not paste as well.
            if (event->type() == QEvent::KeyPress) paste();
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orvel::design
