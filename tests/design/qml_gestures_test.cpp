/*
 * Checks how drags are shared between nested controls and the page's swipe back, and how each
 * control settles afterwards. The gesture tests run on a page pushed over a home page, so a drag
 * that no control takes can pop it; counters on that page tell which handler ran. Most drags are
 * followed by a run of simulated time, because offsets reach their resting values only after the
 * release animation. The viewer tests use a second scene, with the same viewer once as a pushed
 * page and once as the first page.
 */
#include "QmlTestSupport.h"

#include "design/motion/PageStack.h"

using namespace orvel::design;
using namespace orvel::design::test;

namespace {

// Each control reports to its own counter on the page, so a gesture that reaches the wrong one
// shows up. Both rows share one SwipeGroup, which lets opening one close the other, and rowA has
// two trailing tiles where rowB has one.
constexpr const char* kScene = R"(
PageStackView {
    initialPage: Component { Rectangle { objectName: "home" } }
    property Component page: Component {
        Rectangle {
            id: page
            objectName: "gesturePage"
            property int replies: 0
            property int linkTaps: 0
            property int rowTaps: 0
            property int archived: 0
            property int fired: 0
            property int leftDrags: 0
            property SwipeGroup group: SwipeGroup {}
            Column {
                width: parent.width
                SwipeToReply {
                    objectName: "reply"
                    width: parent.width
                    height: 60
                    onReplied: page.replies++
                    DragWrapper {
                        anchors.fill: parent
                        MouseArea { objectName: "link"; anchors.fill: parent; onClicked: page.linkTaps++ }
                    }
                }
                SwipeActionsRow {
                    objectName: "rowA"
                    rowId: "a"
                    group: page.group
                    width: parent.width
                    height: 64
                    trailingActions: [
                        SwipeAction { actionId: "archive"; label: "Архив"; color: "#555555"; onTriggered: page.archived++ },
                        SwipeAction { actionId: "delete"; label: "Удалить"; color: "#aa0000" }
                    ]
                    ListRow { title: "Анна"; action: function() { page.rowTaps++ } }
                }
                SwipeActionsRow {
                    objectName: "rowB"
                    rowId: "b"
                    group: page.group
                    width: parent.width
                    height: 64
                    trailingActions: [ SwipeAction { actionId: "pin"; label: "Закрепить"; color: "#b4553a" } ]
                    ListRow { title: "Борис"; action: function() { page.rowTaps++ } }
                }
                HorizontalDragWrapper {
                    objectName: "leftOnly"
                    direction: -1
                    width: parent.width
                    height: 60
                    onEnded: page.leftDrags++
                }
                SlideHandle {
                    objectName: "slide"
                    travel: 56
                    width: 60
                    height: 60
                    onFired: page.fired++
                    Rectangle { width: 60; height: 60; color: "#888888" }
                }
            }
        }
    }
}
)";

class Gestures : public QmlScene {
protected:
    PageStack* stack = nullptr;
    PageRoute* route = nullptr;
    QQuickItem* page = nullptr;

    // The order matters: the stack comes from the loaded root, the page's items exist only after
    // the push, and the run lets the transition end so that positions taken later are final.
    void SetUp() override {
        QmlScene::SetUp();
        load(kScene);
        stack = root->property("stack").value<PageStack*>();
        route = stack->pushPage(root->property("page").value<QQmlComponent*>());
        run(1000);
        page = find("gesturePage");
    }
    int count(const char* name) const { return page->property(name).toInt(); }
    // Gives a scene point at a fraction of the item's width and half its height. Leftward drags
    // start near 0.8 and rightward ones near 0.2, to leave room for the movement.
    QPointF at(const char* item, double fx = 0.5) {
        QQuickItem* i = find(item);
        return i->mapToScene({i->width() * fx, i->height() / 2});
    }
    double offsetOf(const char* item) { return find(item)->property("offset").toDouble(); }
};

}  // namespace

TEST_F(Gestures, ReplyByDraggingLeftWhileLinksStillTap) {
    pointer->drag(at("reply", 0.75), at("reply", 0.75) - QPointF(100, 0), 300, 125, 20);
    EXPECT_EQ(count("replies"), 1);
    run(1000);
    EXPECT_EQ(offsetOf("reply"), 0.0);
    pointer->click(at("link"));
    EXPECT_EQ(count("linkTaps"), 1);
    // Still 1 from the drag: the tap added a link tap and no second reply.
    EXPECT_EQ(count("replies"), 1);
}

TEST_F(Gestures, RightwardDragOnALinkIsHandedToSwipeBack) {
    pointer->drag(at("reply", 0.25), at("reply", 0.25) + QPointF(250, 0), 250, 125);
    EXPECT_EQ(offsetOf("reply"), 0.0);  // the message never moves right
    EXPECT_TRUE(route->popped());
    // The drag began on the link, so this shows that the swipe back took the pointer and no click
    // followed.
    EXPECT_EQ(count("linkTaps"), 0);
}

TEST_F(Gestures, SwipeActionsOpenCloseAndRun) {
    pointer->drag(at("rowA", 0.8), at("rowA", 0.8) - QPointF(130, 0), 600, 125, 60);
    run(1000);
    // Two tiles of 76 each. The drag covered only 130, so the row finished opening by itself after
    // the release.
    EXPECT_EQ(offsetOf("rowA"), -152.0);
    EXPECT_TRUE(find("swipe-archive")->isVisible());

    // Opening another row of the group closes the first.
    pointer->drag(at("rowB", 0.8), at("rowB", 0.8) - QPointF(60, 0), 600, 125, 60);
    run(1000);
    // One tile, so 76, again reached from a shorter drag of 60.
    EXPECT_EQ(offsetOf("rowB"), -76.0);
    EXPECT_EQ(offsetOf("rowA"), 0.0);

    // A tap on the open row closes it and does not reach the row's own action.
    pointer->click(at("rowB", 0.3));
    run(1000);
    EXPECT_EQ(offsetOf("rowB"), 0.0);
    EXPECT_EQ(count("rowTaps"), 0);
    pointer->click(at("rowB", 0.3));
    // The same tap at the same place now reaches the row's action, because the row is closed.
    EXPECT_EQ(count("rowTaps"), 1);

    // A tile runs its action and closes the row.
    pointer->drag(at("rowA", 0.8), at("rowA", 0.8) - QPointF(130, 0), 600, 125, 60);
    run(1000);
    pointer->click(centre(find("swipe-archive")));
    EXPECT_EQ(count("archived"), 1);
    run(1000);
    EXPECT_EQ(offsetOf("rowA"), 0.0);
    EXPECT_EQ(haptics.light, 1);
}

TEST_F(Gestures, RowWithoutLeadingActionsResistsRightwardDrags) {
    // The last argument keeps the pointer down, so the offset can be read in mid-drag; the release
    // is sent separately below.
    pointer->drag(at("rowA", 0.2), at("rowA", 0.2) + QPointF(200, 0), 400, 125, 0, false);
    // The pointer moved 200 but the row only 24, since it has no leading actions to uncover.
    EXPECT_EQ(offsetOf("rowA"), 24.0);
    EXPECT_FALSE(route->popped());  // the row took the drag, not the swipe back
    pointer->release(at("rowA", 0.2) + QPointF(200, 0));
    run(1000);
    EXPECT_EQ(offsetOf("rowA"), 0.0);
}

TEST_F(Gestures, DirectionalWrapperLeavesRightwardDragsToOthers) {
    pointer->drag(at("leftOnly", 0.8), at("leftOnly", 0.8) - QPointF(80, 0), 200, 125);
    EXPECT_EQ(count("leftDrags"), 1);
    pointer->drag(at("leftOnly", 0.2), at("leftOnly", 0.2) + QPointF(250, 0), 250, 125);
    // Still 1: the wrapper accepts direction -1 only, so the rightward drag passes it by and pops
    // the page.
    EXPECT_EQ(count("leftDrags"), 1);
    EXPECT_TRUE(route->popped());
}

TEST_F(Gestures, SlideHandleFiresAfterTravellingUp) {
    // Taken once while the handle is at rest, and valid for the second drag because the run in
    // between brings the handle back.
    const QPointF start = at("slide");
    pointer->drag(start, start - QPointF(0, 40), 400, 125, 60);  // not far enough, slow
    EXPECT_EQ(count("fired"), 0);
    run(1000);
    // The handle's travel is 56: the first drag of 40 stops short of it, and this one of 130 goes
    // well past.
    pointer->drag(start, start - QPointF(0, 130), 800, 125, 60);
    EXPECT_EQ(count("fired"), 1);
    run(1000);
    EXPECT_EQ(offsetOf("slide"), 0.0);
}

namespace {
class Viewer : public QmlScene {};
// The two viewers differ only in their place in the stack: the pushed one has a page beneath it to
// return to, the first one has none.
constexpr const char* kViewerScene = R"(
PageStackView {
    initialPage: Component {
        DismissibleViewer { objectName: "firstViewer"; backdrop: "black"; Rectangle { anchors.fill: parent } }
    }
    property Component viewerPage: Component {
        DismissibleViewer { objectName: "viewer"; backdrop: "black"; Rectangle { anchors.fill: parent } }
    }
}
)";
}  // namespace

TEST_F(Viewer, DragDownDismissesByPoppingItsPage) {
    // A height of 1000 makes the drags easy to read as shares: 140 is 14% and returns, 160 is 16%
    // and leaves. For a drag this slow the limit lies between the two.
    load(kViewerScene, {400, 1000});
    auto* stack = root->property("stack").value<PageStack*>();
    PageRoute* route = stack->pushPage(root->property("viewerPage").value<QQmlComponent*>());
    run(1000);
    QQuickItem* viewer = find("viewer");
    pointer->drag({200, 300}, {200, 440}, 700, 125, 60);  // 140 of 1000: stays
    EXPECT_TRUE(viewer->property("offset").toDouble() > 0);
    run(1000);
    EXPECT_EQ(viewer->property("offset").toDouble(), 0.0);
    EXPECT_FALSE(route->popped());
    pointer->drag({200, 300}, {200, 460}, 700, 125, 60);  // 160: leaves
    // Set as soon as the drag ends, while the route counts as popped only after the leaving
    // animation has had its time.
    EXPECT_TRUE(viewer->property("dismissing").toBool());
    run(1000);
    EXPECT_TRUE(route->popped());
}

TEST_F(Viewer, ViewerThatCannotPopComesBack) {
    load(kViewerScene, {400, 1000});
    QQuickItem* viewer = find("firstViewer");
    pointer->drag({200, 300}, {200, 600}, 300, 125);
    // The drag of 300 is far enough to start leaving even here; that there is no page to pop to
    // shows only later.
    EXPECT_TRUE(viewer->property("dismissing").toBool());
    // Longer than the other runs, since the viewer has to leave and then come back.
    run(2000);
    EXPECT_FALSE(viewer->property("dismissing").toBool());
    EXPECT_EQ(viewer->property("offset").toDouble(), 0.0);
    // Offset, flag and backdrop must all be restored, or the only page would stay shifted or
    // see-through.
    EXPECT_EQ(viewer->property("backdropOpacity").toDouble(), 1.0);
}
