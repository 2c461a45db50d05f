/*
 * Decides which area gets a mouse gesture. A press fills the member list, each movement is
 * reported by the areas one at a time, and the decision is made once those on the receiver's path
 * have all reported. The winner gets the pointer and the others are told they lost. A new press
 * resets the arena.
 */
#include "design/gestures/GestureArena.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <algorithm>

#include "design/gestures/GestureArea.h"

namespace orvel::design {

GestureArena& GestureArena::instance() {
    static GestureArena arena;
    return arena;
}

void GestureArena::reset() {
    for (Member& m : members_)
        if (m.area && m.area != winner_) m.area->loseArena();
    members_.clear();
    winner_.clear();
    closed_ = false;
    moveSequence_ = 0;
}

void GestureArena::joinPress(GestureArea* area, quint64 timestamp, QPointF scenePos) {
    // One press reaches nested areas in turn with the same timestamp and position, so they share a
    // gesture; a different pair starts afresh.
    if (members_.empty() || timestamp != pressTimestamp_ || scenePos != pressScene_) {
        reset();
        pressTimestamp_ = timestamp;
        pressScene_ = scenePos;
    }
    if (!isMember(area)) members_.push_back({area, 0});
}

bool GestureArena::isMember(const GestureArea* area) const {
    return std::any_of(members_.begin(), members_.end(), [area](const Member& m) { return m.area == area; });
}

void GestureArena::leave(GestureArea* area) {
    members_.erase(
        std::remove_if(members_.begin(), members_.end(), [area](const Member& m) { return !m.area || m.area == area; }),
        members_.end());
    if (winner_ == area) winner_.clear();
}

bool GestureArena::takesFrom(const GestureArea* area, const QQuickItem* holder) {
    return area->takesKeptGrab() && area->isAncestorOf(holder);
}

bool GestureArena::movementSeen(GestureArea* area, QQuickItem* receiver, QMouseEvent* event) {
    if (closed_ || winner_) return false;
    const quint64 ts = event->timestamp();
    const QPointF scene = event->scenePosition();
    if (moveSequence_ == 0 || ts != lastMoveTimestamp_ || scene != lastMoveScene_) {
        ++moveSequence_;
        lastMoveTimestamp_ = ts;
        lastMoveScene_ = scene;
    }
    for (Member& m : members_)
        if (m.area == area) m.seenMove = moveSequence_;

    // The members on the way to the receiver; the decision waits until each has seen this movement.
    std::vector<GestureArea*> expected;
    for (const Member& m : members_) {
        GestureArea* a = m.area;
        // An inactive area returns from handle() before it reports, so waiting for it would block
        // the decision.
        if (!a || !a->active() || !a->isVisible() || !a->isEnabled()) continue;
        if (a != receiver && !a->isAncestorOf(receiver)) continue;
        // With two nested areas, the first to report movement 1 finds the other still at 0 and
        // gets false; the second finds both at 1 and goes on to choose.
        if (m.seenMove != moveSequence_) return false;
        expected.push_back(a);
    }
    std::vector<GestureArea*> candidates;
    for (GestureArea* a : expected)
        if (a->recognizer() && a->recognizer()->wantsToAccept()) candidates.push_back(a);
    // Nobody wants the drag yet: the arena stays open and the next movement asks again.
    if (candidates.empty()) return false;
    GestureArea* inner = candidates.front();
    // The candidates all lie on the receiver's ancestor chain, so this ends at the deepest one.
    for (GestureArea* a : candidates)
        if (inner->isAncestorOf(a)) inner = a;

    const QEventPoint& point = event->point(0);
    auto* grabber = qobject_cast<QQuickItem*>(event->exclusiveGrabber(point));
    const bool grabberIsMember =
        std::any_of(members_.begin(), members_.end(), [grabber](const Member& m) { return m.area == grabber; });
    if (grabber && grabber->keepMouseGrab() && !grabberIsMember && !takesFrom(inner, grabber)) {
        // The receiver has claimed the gesture for itself (a scrolling list): nobody here gets it.
        closed_ = true;
        for (Member& m : members_)
            if (m.area) m.area->loseArena();
        return false;
    }
    // The winner is recorded and the others rejected before winArena lets its recogniser accept
    // the drag.
    winner_ = inner;
    event->setExclusiveGrabber(point, inner);
    for (Member& m : members_)
        if (m.area && m.area != inner) m.area->loseArena();
    inner->winArena();
    return true;
}

}  // namespace orvel::design
