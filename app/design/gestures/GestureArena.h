#pragma once

#include <QPointF>
#include <QPointer>
#include <vector>

class QMouseEvent;
class QQuickItem;

namespace orvel::design {

class GestureArea;

// The areas competing for the current mouse gesture.
class GestureArena {
public:
    static GestureArena& instance();

    // A press seen by `area`; a press not seen before starts a new gesture.
    void joinPress(GestureArea* area, quint64 timestamp, QPointF scenePos);
    bool isMember(const GestureArea* area) const;
    GestureArea* winner() const { return winner_; }

    // A movement seen by `area`; once every member on the way to `receiver` has seen it, the arena
    // decides. Answers whether this area should consume the event (it was taken from the receiver).
    bool movementSeen(GestureArea* area, QQuickItem* receiver, QMouseEvent* event);
    void leave(GestureArea* area);
    void reset();

    // Whether the arena takes the pointer for `area` from `holder`, an item inside it that keeps its
    // grab (a text that selects while the pointer moves): only for an area that takes drags from such
    // content.
    static bool takesFrom(const GestureArea* area, const QQuickItem* holder);

private:
    struct Member {
        QPointer<GestureArea> area;
        quint64 seenMove = 0;
    };
    std::vector<Member> members_;
    QPointer<GestureArea> winner_;
    bool closed_ = false;
    quint64 pressTimestamp_ = 0;
    QPointF pressScene_;
    quint64 moveSequence_ = 0;
    quint64 lastMoveTimestamp_ = 0;
    QPointF lastMoveScene_;
};

}  // namespace orvel::design
