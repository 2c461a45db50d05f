// The same finger movement reported at 125 Hz and at 1000 Hz must lead every gesture to the same
// decision.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "DesignTestSupport.h"
#include "design/gestures/DismissibleViewerModel.h"
#include "design/gestures/SlideHandleModel.h"
#include "design/gestures/SwipeActionsRowModel.h"
#include "design/gestures/SwipeToReplyModel.h"
#include "design/kit/sheets/DraggableSheetModel.h"
#include "design/motion/PageStack.h"
#include "support/FakeMotion.h"

using namespace orvel::design;
using namespace orvel::design::test;
using orvel::test::FakeMotion;

namespace {

// The common origin of the drags: verticalDrags() turns paths about it and the slide handle test
// mirrors them through it, so a path starting elsewhere would be shifted.
const QPointF kStart(200, 300);

// Horizontal drags (px, ms) covering flings, slow drags, drags eased to a stop and rests before lifting.
std::vector<SyntheticDrag> horizontalDrags() {
    // Each entry is a path, its duration and the rest before lifting, both in ms. A linear path
    // takes a velocity in px/s, so {1200, 0} for 100 ms travels 120 px and then holds still for 60
    // ms.
    return {
        {linearPath(kStart, {720, 0}), 40, 0},         {linearPath(kStart, {160, 0}), 1000, 0},
        {linearPath(kStart, {-100, 0}), 600, 0},       {easeOutPath(kStart, {150, 0}, 0.3), 300, 0},
        {easeOutPath(kStart, {-150, 0}, 0.5), 300, 0}, {linearPath(kStart, {1200, 0}), 100, 60},
        {linearPath(kStart, {-950, 0}), 60, 0},        {linearPath(kStart, {-480, 0}), 90, 0},
        {linearPath(kStart, {-1700, 0}), 50, 0},       {linearPath(kStart, {-400, 0}), 400, 20},
    };
}

std::vector<SyntheticDrag> verticalDrags() {
    std::vector<SyntheticDrag> out;
    for (const SyntheticDrag& d : horizontalDrags()) {
        SyntheticDrag v = d;
        // Swaps the axes about kStart: an offset of (160, 0) becomes (0, 160), so rightward turns
        // into downward. The path is captured by copy because d refers to an element of a
        // temporary list that is gone once this function returns.
        v.path = [p = d.path](double s) {
            const QPointF q = p(s) - kStart;
            return kStart + QPointF(q.y() * 0.2, q.x());
        };
        out.push_back(v);
    }
    return out;
}

template <typename Decide>
void expectSameDecisions(const char* what, const std::vector<SyntheticDrag>& drags, Decide decide) {
    std::set<std::string> outcomes;
    for (size_t i = 0; i < drags.size(); ++i) {
        const std::string slow = decide(drags[i], 125);
        const std::string fast = decide(drags[i], 1000);
        EXPECT_EQ(slow, fast) << what << " drag " << i;
        outcomes.insert(slow);
    }
    // A model that ignored every drag would agree with itself at both rates, so equality alone
    // proves little.
    EXPECT_GT(outcomes.size(), 1u) << what << ": the drags should lead to different decisions";
}

class Replay : public ::testing::Test {
protected:
    FakeMotion motion;
};

}  // namespace

TEST_F(Replay, SwipeBack) {
    expectSameDecisions("swipe back", horizontalDrags(), [&](const SyntheticDrag& d, int hz) {
        PageStack stack;
        stack.push({});
        PageRoute* top = stack.push({});
        // Lets the pushed page finish entering, so the swipe starts from a page at rest.
        motion.run(1000);
        top->setSwipeWidth(400);
        DragRecognizer r({DragAxis::Horizontal, +1, kDefaultDragSlop, [&] { return top->canStartSwipeBack(); }},
                         &top->swipeBack());
        feed(r, d, hz);
        return std::string(top->popped() ? "pop" : "stay");
    });
}

TEST_F(Replay, SwipeToReply) {
    // The drag at -950 px/s covers 57 px, short of the 64 px threshold, and can reply only as a
    // fling; the one at -480 px/s covers 43.2 px and is too slow for that.
    expectSameDecisions("reply", horizontalDrags(), [&](const SyntheticDrag& d, int hz) {
        SwipeToReplyModel m;
        QSignalSpy replied(&m, &SwipeToReplyModel::replied);
        DragRecognizer r({DragAxis::Horizontal, -1, kDefaultDragSlop, {}}, &m);
        feed(r, d, hz);
        return std::to_string(replied.count());
    });
}

TEST_F(Replay, SwipeActionsRow) {
    expectSameDecisions("swipe actions", horizontalDrags(), [&](const SyntheticDrag& d, int hz) {
        SwipeGroup group;
        SwipeActionsRowModel m;
        m.setGroup(&group);
        m.setId("r");
        m.setActionCounts(1, 2);
        QSignalSpy triggered(&m, &SwipeActionsRowModel::actionTriggered);
        DragRecognizer r({DragAxis::Horizontal, 0, kDefaultDragSlop, {}}, &m);
        feed(r, d, hz);
        // The row must settle before its offset is compared, since the outcome is where it comes
        // to rest. The offset tells an open row from a closed one when the trigger count is the
        // same.
        motion.run(3000);
        return std::to_string(m.offset()) + "/" + std::to_string(triggered.count());
    });
}

TEST_F(Replay, DismissibleViewer) {
    expectSameDecisions("viewer", verticalDrags(), [&](const SyntheticDrag& d, int hz) {
        DismissibleViewerModel m;
        m.setHeight(1000);
        m.setDismissAction([] {});
        DragRecognizer r({DragAxis::Vertical, 0, kDefaultDragSlop, {}}, &m);
        feed(r, d, hz);
        // Read right at release, before any animation runs, so it is the decision itself that is
        // compared.
        return std::string(m.dismissing() ? "dismiss" : "stay");
    });
}

TEST_F(Replay, SlideHandle) {
    std::vector<SyntheticDrag> drags = verticalDrags();
    // Mirrors each point through kStart: (200, 460) becomes (200, 140). The old path is copied
    // into p before the assignment; capturing it by reference would make the new path call itself
    // without end.
    for (SyntheticDrag& d : drags) d.path = [p = d.path](double s) { return 2 * kStart - p(s); };  // upward
    expectSameDecisions("slide handle", drags, [&](const SyntheticDrag& d, int hz) {
        SlideHandleModel m;
        QSignalSpy fired(&m, &SlideHandleModel::fired);
        DragRecognizer r({DragAxis::Vertical, 0, kDefaultDragSlop, {}}, &m);
        feed(r, d, hz);
        return std::to_string(fired.count());
    });
}

TEST_F(Replay, DraggableSheet) {
    expectSameDecisions("sheet", verticalDrags(), [&](const SyntheticDrag& d, int hz) {
        DraggableSheetModel m;
        m.setHeight(500);
        bool popped = false;
        // The assignment also returns true, telling the sheet that the pop took place.
        m.setMaybePop([&] { return popped = true; });
        const auto samples = d.samples(hz);
        m.pointerDown(1, samples.front().t, samples.front().p);
        for (size_t i = 1; i < samples.size(); ++i)
            m.pointerMove(1, samples[i].t, samples[i].p, samples[i].p - samples[i - 1].p);
        // The sheet takes raw pointer events without a recogniser, so the release time is passed
        // here to let a rest before lifting count.
        m.pointerUp(1, d.releaseMs());
        return std::string(popped ? "close" : "stay");
    });
}
