/*
 * Feeds mouse events to a drag recogniser and lets the shared arena settle which area gets the
 * gesture. Events reach handle() by two routes: the child filter, for presses that belong to an
 * item inside, and the mouse handlers, for presses the area took itself. A press joins the arena,
 * movements are put to it until there is a winner, and the winner then consumes the moves and the
 * release. A press taken through claimsPress ends in claimedTap if no drag was won.
 */
#include "design/gestures/GestureArea.h"

#include <QMouseEvent>

#include "design/gestures/GestureArena.h"

namespace orvel::design {

GestureArea::GestureArea(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setFiltersChildMouseEvents(true);
}

GestureArea::~GestureArea() { GestureArena::instance().leave(this); }

void GestureArea::setRecognizer(DragRecognizer::Options options, DragListener* listener) {
    recognizer_ = std::make_unique<DragRecognizer>(std::move(options), listener);
}

void GestureArea::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (!active_ && recognizer_) {
        recognizer_->cancel();
        GestureArena::instance().leave(this);
        // winArena sets this flag, so it marks an area that holds the pointer; one that was merely
        // watching has no grab to give back.
        if (keepMouseGrab()) {
            setKeepMouseGrab(false);
            ungrabMouse();
        }
    }
    emit activeChanged();
    emit draggingChanged();
}

void GestureArea::winArena() {
    // Keeping the grab stops an enclosing item, such as a flickable, from stealing the pointer
    // during the drag.
    setKeepMouseGrab(true);
    if (recognizer_) recognizer_->accept();
    emit draggingChanged();
}

void GestureArea::loseArena() {
    if (recognizer_ && recognizer_->state() == DragRecognizer::State::Possible) recognizer_->reject();
}

// One event can arrive twice, first through the child filter and then through the area's own
// handler. The address alone would not do as a key, because a later event may reuse it, so type,
// timestamp and position are compared too.
bool GestureArea::seenBefore(const QEvent* event) {
    const auto* e = static_cast<const QMouseEvent*>(event);
    const Key key{event, event->type(), e->timestamp(), e->scenePosition()};
    const bool same = key.event == last_.event && key.type == last_.type && key.timestamp == last_.timestamp &&
                      key.scene == last_.scene;
    last_ = key;
    return same;
}

namespace {

// An item inside that drags by itself (a slider, a text selection) keeps the pointer: it says so
// with `preventStealing` before the press, or by keeping its grab once it has the press, unless the
// arena takes it from the item for the area or for a drag wrapper between them (message text).
bool holdsPointer(const QQuickItem* receiver, const GestureArea* area, QEvent::Type type) {
    if (!receiver || receiver == area) return false;
    if (receiver->property("preventStealing").toBool()) return true;
    // An item inside gets its grab from the press, so keepMouseGrab is consulted on moves only.
    if (type != QEvent::MouseMove || !receiver->keepMouseGrab()) return false;
    for (const QQuickItem* item = receiver->parentItem(); item; item = item->parentItem()) {
        if (const auto* on = qobject_cast<const GestureArea*>(item); on && GestureArena::takesFrom(on, receiver))
            return false;
        if (item == area) break;
    }
    return true;
}

}  // namespace

bool GestureArea::handle(QQuickItem* receiver, QMouseEvent* event) {
    if (!active_ || !recognizer_ || seenBefore(event)) return false;
    if (holdsPointer(receiver, this, event->type()) && GestureArena::instance().winner() != this) {
        if (recognizer_->state() == DragRecognizer::State::Possible) recognizer_->reject();
        GestureArena::instance().leave(this);
        claimed_ = false;
        return false;
    }
    GestureArena& arena = GestureArena::instance();
    // Scene positions: the area may itself move with the drag it follows.
    const QPointF scenePos = event->scenePosition();
    const qint64 ts = static_cast<qint64>(event->timestamp());
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            if (event->button() != Qt::LeftButton) return false;
            // Joining comes before pointerDown: a new press resets the arena, which rejects
            // waiting recognisers of the previous gesture, possibly this one, and would otherwise
            // undo the start made below.
            arena.joinPress(this, event->timestamp(), event->scenePosition());
            recognizer_->pointerDown(ts, scenePos);
            claimed_ = claimsPress(mapFromScene(scenePos));
            // The press was on its way to an item inside, so the grab is taken here; when the area
            // is itself the receiver, accepting the event in mousePressEvent does that.
            if (claimed_ && receiver != this) event->setExclusiveGrabber(event->point(0), this);
            return claimed_;
        }
        case QEvent::MouseMove: {
            if (!(event->buttons() & Qt::LeftButton)) return false;
            if (arena.winner() == this) {
                recognizer_->pointerMove(ts, scenePos);
                return true;
            }
            if (!arena.isMember(this)) return false;
            // The recogniser needs the new position first, because movementSeen asks it whether it
            // wants the drag.
            recognizer_->pointerMove(ts, scenePos);
            const bool taken = arena.movementSeen(this, receiver, event);
            return taken || (claimed_ && receiver == this);
        }
        case QEvent::MouseButtonRelease: {
            if (event->button() != Qt::LeftButton) return false;
            if (arena.winner() == this && recognizer_->state() == DragRecognizer::State::Accepted) {
                recognizer_->pointerUp(ts);
                setKeepMouseGrab(false);
                claimed_ = false;
                emit draggingChanged();
                return true;
            }
            recognizer_->reject();
            // No drag was won, so a claimed press counts as a tap; the flag is cleared before the
            // subclass runs its reaction.
            if (claimed_) {
                claimed_ = false;
                claimedTap();
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

void GestureArea::mousePressEvent(QMouseEvent* event) {
    if (!active_ || !recognizer_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    handle(this, event);
    event->accept();  // nothing inside took the press: follow it ourselves
}

void GestureArea::mouseMoveEvent(QMouseEvent* event) {
    handle(this, event);
    event->accept();
}

void GestureArea::mouseReleaseEvent(QMouseEvent* event) {
    handle(this, event);
    event->accept();
}

void GestureArea::mouseUngrabEvent() {
    claimed_ = false;
    // Losing the grab in mid-drag is reported to the recogniser as a cancel, not as an end with a
    // velocity.
    if (recognizer_ && recognizer_->state() == DragRecognizer::State::Accepted) {
        recognizer_->cancel();
        setKeepMouseGrab(false);
        emit draggingChanged();
    }
}

bool GestureArea::childMouseEventFilter(QQuickItem* item, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return handle(item, static_cast<QMouseEvent*>(event));
        default:
            return false;
    }
}

}  // namespace orvel::design
