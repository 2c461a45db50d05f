/*
 * Exercises a page stack through simulated pointer, keyboard and wheel input: page transitions,
 * swipe back, sheets, dialogs, focus and scrolling. Scenes hold their pages as `Component`
 * properties, which the tests push on the C++ `PageStack` and await through small coroutines. A
 * route counts as popped as soon as the gesture or button decides it, while its row and items go
 * later, so tests check `popped()` first and then run the clock before counting rows. Items are
 * destroyed only once deferred deletes are delivered.
 */
#include "QmlTestSupport.h"
#include "support/AnimationTime.h"

#include <QCoroTask>

#include "design/kit/sheets/QuestionDialog.h"
#include "design/kit/sheets/SheetRoutes.h"
#include "design/motion/PageStack.h"

using namespace orvel::design;
using namespace orvel::design::test;

namespace {

// Each component carries a different way to close: the dialog's button pops false, the sheet's
// button pops true, and the field dialog pops its text through `acceptDefault`. The list sheet has
// 40 rows of 50 in a height of 300, so it can scroll as far as 1700.
constexpr const char* kPageStackScene = R"(
PageStackView {
    initialPage: Component { Rectangle { objectName: "first"; color: "white" } }
    property Component second: Component {
        Rectangle {
            id: page
            objectName: "second"
            color: "#eeeeee"
            property int taps: 0
            PrimaryButton { objectName: "secondButton"; y: 300; width: 400; label: "Дальше"; action: function() { page.taps++ } }
        }
    }
    property Component dialog: Component {
        Rectangle {
            id: box
            objectName: "dialogBody"
            width: 240
            height: 120
            LinkButton { objectName: "dialogNo"; label: "Нет"; action: function() { Kit.popFalse(box) } }
        }
    }
    property Component fieldDialog: Component {
        Rectangle {
            id: asking
            objectName: "fieldDialog"
            width: 240
            height: 120
            function acceptDefault() { Kit.navigatorOf(asking).pop(field.text) }
            FormTextField { id: field; objectName: "dialogField"; width: 200; autofocus: true }
        }
    }
    property Component listSheet: Component {
        ListView {
            objectName: "sheetList"
            width: 400
            height: 300
            model: 40
            boundsBehavior: Flickable.StopAtBounds
            delegate: Rectangle { width: 400; height: 50; color: index % 2 ? "#dddddd" : "#ffffff" }
        }
    }
    property Component sheet: Component {
        Column {
            id: body
            objectName: "sheetBody"
            LinkButton { objectName: "sheetYes"; label: "Да"; action: function() { Kit.popTrue(body) } }
            Item { width: 10; height: 200 }
        }
    }
}
)";

// The coroutine writes through `answer` when the sheet closes, so the variable must outlive the
// wait. Callers preset it to "pending" to tell an unfinished wait from an empty result.
QCoro::Task<> awaitSheet(const QQuickItem* context, QQmlComponent* sheet, QVariant* answer) {
    *answer = co_await showSheet(context, sheet, {});
}

// Awaits a route that is already on the stack, for tests that also need the route itself.
QCoro::Task<> awaitRoute(PageRoute* route, QVariant* answer) { *answer = co_await routeResult(route); }

// `answer` starts out empty in the caller and is filled only when the question has been closed, so
// comparing it with true also proves that the wait ended.
QCoro::Task<> awaitQuestion(QQuickItem* context, std::optional<bool>* answer) {
    Question question;
    question.title = QStringLiteral("Удалить?");
    question.cancelLabel = QStringLiteral("Отмена");
    question.confirmLabel = QStringLiteral("Удалить");
    *answer = co_await askQuestion(context, question);
}

class PageStackView : public QmlScene {
protected:
    PageStack* stack = nullptr;
    void SetUp() override {
        QmlScene::SetUp();
        load(kPageStackScene);
        stack = root->property("stack").value<PageStack*>();
        ASSERT_TRUE(stack);
    }
    // Settles the scene but does not advance the clock, so the new page is still at the start of
    // its transition. Callers that need it at rest run the clock themselves.
    PageRoute* pushSecond() {
        PageRoute* r = stack->pushPage(root->property("second").value<QQmlComponent*>());
        settle();
        return r;
    }
    // The transition moves the item around the page, not the page itself, so positions and opacity
    // are read from the parent.
    QQuickItem* frameOf(const char* page) { return find(page)->parentItem(); }

    orvel::test::AnimationTime animations;  // a list's rebound
};

}  // namespace

TEST_F(PageStackView, PushedPageSlidesInFromTheRight) {
    pushSecond();
    QQuickItem* incoming = frameOf("second");
    QQuickItem* covered = frameOf("first");
    // The scene is 400 wide, so the page starts just outside its right edge.
    EXPECT_EQ(incoming->x(), 400.0);
    run(150);
    EXPECT_GT(incoming->x(), 0.0);
    // After 150 ms the page has covered more than half of its 400 px, yet has not arrived.
    EXPECT_LT(incoming->x(), 200.0);
    EXPECT_LT(covered->x(), 0.0);
    run(400);
    EXPECT_EQ(incoming->x(), 0.0);
    // The covered page moves left by 28% of the width, 112 px here, and ends up transparent.
    EXPECT_NEAR(covered->x(), -0.28 * 400, 1e-9);
    EXPECT_EQ(covered->opacity(), 0.0);
}

TEST_F(PageStackView, SwipeBackWithTheMouse) {
    struct Case {
        // Every drag starts at (100, 320), on the full-width button that begins at y 300, so a
        // swipe has to win over a tap. `restMs` holds the pointer still before release, which
        // takes the fling speed out of the decision.
        QPointF to;
        qint64 durationMs, restMs;
        bool pops;
    };
    const Case cases[] = {
        {{300, 320}, 200, 0, true},    // a fling across the button: pops, and the button is not tapped
        {{150, 320}, 400, 60, false},  // 50 px and a rest: springs back
        {{270, 320}, 800, 60, true},   // 170 px (more than a third) at rest
        {{20, 320}, 100, 0, false},    // leftward: no swipe back at all
    };
    for (const Case& c : cases) {
        PageRoute* route = pushSecond();
        run(1000);
        // A guarded pointer turns null when the page is deleted, which is what the end of the pass
        // checks.
        QPointer<QQuickItem> page = find("second");
        pointer->drag({100, 320}, c.to, c.durationMs, 125, c.restMs);
        // Distance alone decides the cases with a rest: 50 of 400 px is an eighth and springs
        // back, 170 of 400 is about 0.43 and pops. The first case covers 200 px in 200 ms and is
        // released while moving.
        EXPECT_EQ(route->popped(), c.pops) << c.to.x();
        EXPECT_EQ(page->property("taps").toInt(), 0);
        run(1500);
        EXPECT_FALSE(stack->userGestureInProgress());
        if (c.pops) {
            EXPECT_EQ(stack->rowCount(), 1);
        } else {
            EXPECT_EQ(page->parentItem()->x(), 0.0);
            // The page survived the gesture, so it is popped here to leave the next pass with the
            // first page alone.
            stack->pop();
            run(1000);
        }
        // Running the clock does not by itself destroy objects queued for deletion; these events
        // have to be delivered before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(page.isNull());  // the page is gone once it has left
    }
}

TEST_F(PageStackView, FollowsTheFingerWhileDragging) {
    pushSecond();
    run(1000);
    // The last argument keeps the button pressed, so the position is read in mid-drag and the
    // release follows separately. The page has moved the full 100 px from 100 to 200, with no loss
    // for the distance that starts a drag.
    pointer->drag({100, 320}, {200, 320}, 300, 125, 0, false);
    EXPECT_NEAR(frameOf("second")->x(), 100.0, 1e-9);  // linear while the finger drives
    pointer->release({200, 320});
    run(1500);
}

TEST_F(PageStackView, LeavingPageIgnoresInput) {
    pushSecond();
    run(1000);
    QQuickItem* button = find("secondButton");
    pointer->click(centre(button));
    EXPECT_EQ(find("second")->property("taps").toInt(), 1);
    stack->pop();
    // 32 ms into the pop the page is on its way out but still exists. The button is mapped to the
    // scene at its present position because it moves with the page.
    run(32);
    pointer->click(button->mapToScene({button->width() * 0.9, button->height() / 2}));
    // The count stays at the 1 from the earlier click, which proved that the button works while
    // its page is current.
    EXPECT_EQ(find("second")->property("taps").toInt(), 1);
}

TEST_F(PageStackView, SheetResultsAndBarrier) {
    QQmlComponent* sheet = root->property("sheet").value<QQmlComponent*>();
    QQuickItem* context = find("first");

    // A sheet closed by its own button answers true, awaited from C++.
    QVariant answer = QStringLiteral("pending");
    // The task is kept in a variable while the wait is open; the sheet is up and `answer` still
    // holds "pending" until the click closes it.
    auto task = awaitSheet(context, sheet, &answer);
    settle();
    run(500);
    pointer->click(centre(find("sheetYes")));
    run(500);
    EXPECT_EQ(answer, QVariant(true));
    EXPECT_EQ(stack->rowCount(), 1);

    // A tap on the barrier dismisses it without a value.
    answer = QStringLiteral("pending");
    auto again = awaitSheet(context, sheet, &answer);
    settle();
    run(500);
    // The sheet sits at the bottom, so a point 50 px from the top lies on the barrier.
    pointer->click({200, 50});
    run(500);
    // An invalid variant differs both from the preset "pending" string, which is valid, and from
    // an explicit false.
    EXPECT_FALSE(answer.isValid());
    EXPECT_EQ(stack->rowCount(), 1);
}

TEST_F(PageStackView, SheetDraggedDownCloses) {
    QQmlComponent* sheet = root->property("sheet").value<QQmlComponent*>();
    PageRoute* route = pushSheet(find("first"), sheet, {});
    settle();
    run(500);
    QQuickItem* body = find("sheetBody");
    const QPointF start = centre(body);
    pointer->drag(start, start + QPointF(0, 100), 100, 125);  // a downward fling
    // The fling of 100 px in 100 ms pops the route at release; its row leaves the stack only after
    // the closing animation below.
    EXPECT_TRUE(route->popped());
    run(500);
    EXPECT_EQ(stack->rowCount(), 1);
}

TEST_F(PageStackView, ScrolledSheetContentScrollsInsteadOfClosing) {
    PageRoute* route = pushSheet(find("first"), root->property("listSheet").value<QQmlComponent*>(), {});
    settle();
    run(500);
    QQuickItem* list = find("sheetList");
    // Scrolled to 500 of 1700, the list has room to move back, so it takes the 120 px downward
    // drag before the sheet can.
    list->setProperty("contentY", 500.0);
    settle();
    const QPointF start = centre(list);
    pointer->drag(start, start + QPointF(0, 120), 300, 125, 0);
    EXPECT_FALSE(route->popped());
    EXPECT_LT(list->property("contentY").toDouble(), 500.0);  // the list scrolled back
    // Lets the list's own motion finish on Qt Quick's clock, so that it does not disturb the
    // position set next.
    animations.run(300);
    settle();
    // At its top, the same drag moves the sheet and closes it.
    list->setProperty("contentY", 0.0);
    settle();
    pointer->drag(start, start + QPointF(0, 120), 100, 125, 0);
    EXPECT_TRUE(route->popped());
}

TEST_F(PageStackView, DialogClosesWithFalse) {
    // Pushed straight on the stack instead of through a helper with a context item; the result is
    // then awaited on the returned route.
    PageRoute* route = stack->pushDialog(root->property("dialog").value<QQmlComponent*>());
    QVariant answer = QStringLiteral("pending");
    auto task = awaitRoute(route, &answer);
    settle();
    run(300);
    QQuickItem* body = find("dialogBody");
    // Half of the 400 px scene; the tolerance of 1 px allows for rounding.
    EXPECT_NEAR(centre(body).x(), 200.0, 1.0);  // centred over the page
    EXPECT_EQ(frameOf("first")->x(), 0.0);      // the page below stays where it is
    pointer->click(centre(find("dialogNo")));
    run(300);
    EXPECT_EQ(answer, QVariant(false));
    EXPECT_EQ(stack->rowCount(), 1);
}

TEST_F(PageStackView, EnterAnswersAQuestionWithItsAction) {
    // Return is the main key and Enter the one on the keypad; Qt reports them as different keys,
    // so both are tried.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        std::optional<bool> answer;
        auto task = awaitQuestion(find("first"), &answer);
        settle();
        run(300);
        // The key goes to the window and not to a button, so the question must have taken the
        // focus by itself.
        QTest::keyClick(window.get(), key);
        run(300);
        EXPECT_EQ(answer, std::optional<bool>(true)) << key;
        EXPECT_EQ(stack->rowCount(), 1);
    }
}

TEST_F(PageStackView, EnterInADialogsFieldAnswersWithTheText) {
    PageRoute* route = stack->pushDialog(root->property("fieldDialog").value<QQmlComponent*>());
    QVariant answer = QStringLiteral("pending");
    auto task = awaitRoute(route, &answer);
    settle();
    run(300);
    // No click comes first: the field's `autofocus` has to receive the letters. Return must then
    // lead to `acceptDefault`, which pops the field's text as the answer.
    for (char c : QByteArray("ok")) QTest::keyClick(window.get(), c);
    QTest::keyClick(window.get(), Qt::Key_Return);
    run(300);
    EXPECT_EQ(answer, QVariant(QStringLiteral("ok")));
    EXPECT_EQ(stack->rowCount(), 1);
}

namespace {

// Only the first field asks for focus. The fields in the covering page and sheet do not, so keys
// typed over them have no obvious target and would show up in the first field if the focus were
// left there.
constexpr const char* kFocusScene = R"(
PageStackView {
    initialPage: Component { Item { TextInput { objectName: "firstField"; width: 200; height: 30; focus: true } } }
    property Component second: Component {
        Item { TextInput { objectName: "secondField"; y: 40; width: 200; height: 30 } }
    }
    property Component sheet: Component {
        Item { width: 300; height: 100; TextInput { objectName: "sheetField"; width: 200; height: 30 } }
    }
}
)";

// Starts each test with the first field focused and holding "a", the text that the later checks
// build on.
class PageStackFocus : public QmlScene {
protected:
    void SetUp() override {
        QmlScene::SetUp();
        load(kFocusScene);
        stack = root->property("stack").value<PageStack*>();
        ASSERT_TRUE(stack);
        find("firstField")->forceActiveFocus();
        type("a");
    }
    // Keys are sent to the window, so the current focus decides where each one lands.
    void type(const char* keys) {
        for (const char* k = keys; *k; ++k) QTest::keyClick(window.get(), *k);
        settle();
    }
    QString textOf(const char* name) { return prop(name, "text").toString(); }

    PageStack* stack = nullptr;
};

}  // namespace

// Keys go to the route on top only: what is typed or tabbed to after a page or a sheet covers a field
// never lands in the covered field, and the field has the keys again once its page is back.
TEST_F(PageStackFocus, KeysStayInTheCurrentRouteAndComeBackWithIt) {
    for (const char* cover : {"second", "sheet"}) {
        SCOPED_TRACE(cover);
        auto* component = root->property(cover).value<QQmlComponent*>();
        if (QLatin1String(cover) == QLatin1String("sheet"))
            stack->pushSheet(component);
        else
            stack->pushPage(component);
        run(1000);
        type("b");
        // Tab could move the focus along to the covered page's field, so another letter is typed
        // after it.
        QTest::keyClick(window.get(), Qt::Key_Tab);
        type("c");
        EXPECT_EQ(textOf("firstField"), QStringLiteral("a")) << "keys reached the covered page";
        stack->pop();
        run(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        type("d");
        // The "d" arrives without a click, so the field has regained the focus, and the cursor
        // still stands after the "a".
        EXPECT_EQ(textOf("firstField"), QStringLiteral("ad"));
        // Takes the text back to "a" for the next cover; the focus stays in the field.
        find("firstField")->setProperty("text", QStringLiteral("a"));
    }
}

namespace {

// Twelve rows of 60 make a body 720 high, more than the sheet gets in the windows used here. The
// page behind is 3000 high, so a wheel event that reached it would visibly scroll it.
constexpr const char* kTallSheetScene = R"(
PageStackView {
    initialPage: Component {
        Flickable {
            objectName: "behind"
            contentHeight: 3000
            Rectangle { width: 100; height: 3000; color: "white" }
        }
    }
    property Component tallSheet: Component {
        Column {
            objectName: "tallSheet"
            width: parent ? parent.width : 0
            Repeater {
                model: 12
                Rectangle { objectName: "tallRow" + index; width: 300; height: 60; color: index % 2 ? "#dddddd" : "#ffffff" }
            }
        }
    }
}
)";

// A sheet taller than its window in a small or a wide window.
class TallSheet : public QmlScene {
protected:
    // Loads the scene and finds the sheet's parts. A failed assertion returns from this helper
    // alone, not from the calling test.
    void open(QSize size) {
        load(kTallSheetScene, size);
        stack = root->property("stack").value<PageStack*>();
        ASSERT_TRUE(stack);
        stack->pushSheet(root->property("tallSheet").value<QQmlComponent*>());
        run(600);
        QQuickItem* body = find("tallSheet");
        ASSERT_TRUE(body);
        // Climbs from the body to the scroller around it. The search stops at once if `scroll` is
        // already set, so it must be cleared before a second call.
        for (QQuickItem* up = body; up && !scroll; up = up->parentItem())
            if (up->objectName() == QLatin1String("sheetScroll")) scroll = up;
        ASSERT_TRUE(scroll);
        sheet = scroll->parentItem()->parentItem();  // the surface, then the sheet around it
    }
    // Three notches of the mouse wheel towards the user at `at`.
    void wheelDown(QPointF at) {
        for (int i = 0; i < 3; ++i) {
            // An angle delta of 120 is one standard notch, and a negative one scrolls down. There
            // is no pixel delta and no scroll phase, as with a plain mouse wheel.
            QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            // The time keeps growing over all calls, 100 ms per notch, so events never go back in
            // time.
            event.setTimestamp(wheelTime += 100);
            QCoreApplication::sendEvent(window.get(), &event);
        }
        // Scrolling after the last notch runs on Qt Quick's clock and is finished before offsets
        // are read.
        animations.run(1000);
        run(100);
    }
    double contentY(QQuickItem* flickable) const { return flickable->property("contentY").toDouble(); }

    PageStack* stack = nullptr;
    QQuickItem* scroll = nullptr;
    QQuickItem* sheet = nullptr;
    ulong wheelTime = 1000;
    orvel::test::AnimationTime animations;
};

}  // namespace

// At 700×600 a sheet taller than 9/16 of the window scrolls to its last row with the wheel; the wheel
// never scrolls the page under the sheet, over the sheet or over the barrier.
TEST_F(TallSheet, ScrollsWithTheWheelAndThePageUnderItStays) {
    open({700, 600});
    // 9/16 of 600 is 337.5, less than the 720 of the rows, so the sheet has to be scrollable.
    EXPECT_NEAR(sheet->height(), 600 * 9.0 / 16, 1.0);
    EXPECT_TRUE(scroll->property("interactive").toBool());
    QQuickItem* behind = find("behind");
    const QPointF overSheet = sheet->mapToScene(QPointF(sheet->width() / 2, sheet->height() / 2));
    wheelDown(overSheet);
    EXPECT_GT(contentY(scroll), 0.0) << "the wheel scrolls the sheet";
    wheelDown({350, 40});  // over the barrier
    // Eighteen more notches go past the end of the content, so this also checks that nothing
    // passes on to the page behind once the sheet can scroll no further.
    for (int i = 0; i < 6; ++i) wheelDown(overSheet);
    EXPECT_EQ(contentY(behind), 0.0) << "the page under the sheet scrolled";
    // The furthest offset is the content's 720 less the visible height.
    EXPECT_NEAR(contentY(scroll), 12 * 60 - scroll->height(), 1.0) << "down to the last row";
    const QRectF last = sceneRect(find("tallRow11"));
    EXPECT_LE(last.bottom(), sceneRect(sheet).bottom() + 0.5);
}

// In the wide layout a bottom sheet is as wide as a dialog at most and centred; narrow, it spans the
// window.
TEST_F(TallSheet, WideSheetsAreADialogsWidthAndCentred) {
    const struct {
        QSize window;
        // At 700 the sheet takes the whole width; at 900 and at 1400 it is held to 560, so the
        // width does not grow further with the window.
        double width;
    } cases[] = {{{1400, 900}, 560}, {{700, 600}, 700}, {{900, 700}, 560}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width());
        // Clears the scroller of the previous window, which `open` would otherwise keep instead of
        // finding the new one.
        scroll = nullptr;
        open(c.window);
        EXPECT_NEAR(sheet->width(), c.width, 0.5);
        EXPECT_NEAR(sceneRect(sheet).center().x(), c.window.width() / 2.0, 0.5);
        close();
    }
}
