/*
 * Checks the kit's buttons and links from outside: each test loads a small QML scene, sends it
 * pointer and key input, and reads back properties, visibility and a tap counter kept on the
 * scene's root. Loading comes first, since root, find and prop all work on the loaded scene. Tests
 * that loop over cases load a fresh scene per case and delete it at the end, so counters and focus
 * start anew. The theme test is the exception to this isolation: it changes a shared theme object
 * and has to put it back.
 */
#include <cmath>
#include "QmlTestSupport.h"
#include "design/kit/buttons/Pressable.h"
#include "support/AnimationTime.h"

using namespace orvel::design::test;

namespace {

class Buttons : public QmlScene {
protected:
    // Reads the root's counter, so it counts actions that really ran rather than presses sent. It
    // needs a loaded scene that declares taps; toInt gives 0 for a property that is not there.
    int taps() const { return root->property("taps").toInt(); }

    orvel::test::AnimationTime animations;
};

// The root's properties are the switches the tests flip after loading. Setting withAction to false
// makes action undefined, and busyOnTap makes the button busy inside its own action, so the change
// lands before that action returns.
constexpr const char* kPrimaryScene = R"(
Item {
    property int taps: 0
    property bool busy: false
    property bool withAction: true
    property bool busyOnTap: false
    PrimaryButton {
        objectName: "button"
        y: 100
        width: 300
        label: "Войти"
        busy: parent.busy
        action: parent.withAction ? function() { parent.taps++; if (parent.busyOnTap) parent.busy = true } : undefined
    }
}
)";

}  // namespace

TEST_F(Buttons, PrimaryButtonStates) {
    struct Case {
        bool withAction, busy;
        double opacity;
        bool tappable;
    };
    const Case cases[] = {
        {true, false, 1.0, true},
        {true, true, 0.5, false},    // busy: only the ring, ignores taps and keys
        {false, false, 0.5, false},  // no action
    };
    for (const Case& c : cases) {
        load(kPrimaryScene);
        // These are set after the load, so the button starts enabled and has to fade from 1.0 to
        // 0.5 in the last two cases. Reading the opacity before the clock has passed 150 ms would
        // give a value in between.
        root->setProperty("withAction", c.withAction);
        root->setProperty("busy", c.busy);
        QQuickItem* button = find("button");
        // The opacity change animates over 150 ms of the toolkit's own clock.
        animations.run(160);
        settle();
        EXPECT_NEAR(button->opacity(), c.opacity, 0.01);
        EXPECT_EQ(button->property("enabledForInput").toBool(), c.tappable);
        EXPECT_EQ(find("busyRing")->isVisible(), c.busy);
        EXPECT_EQ(find("labelRow")->isVisible(), !c.busy);
        pointer->click(centre(button));
        // An empty name matches any child, so this takes the first direct child item of the
        // button. Putting another item ahead of the pressable one would make the test focus the
        // wrong item.
        auto* pressable = button->findChild<QQuickItem*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(pressable);
        pressable->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window.get(), Qt::Key_Return);
        // One click and one Return give 2 when tappable. A result of 1 means that only one of the
        // two input paths works.
        EXPECT_EQ(taps(), c.tappable ? 2 : 0) << c.withAction << c.busy;
        // The next case must start from taps at 0 and default properties. Clearing root keeps the
        // fixture from holding a pointer to the deleted scene.
        delete root;
        root = nullptr;
    }
}

TEST_F(Buttons, BusyAfterTheFirstTapIgnoresTheSecond) {
    load(kPrimaryScene);
    root->setProperty("busyOnTap", true);
    QQuickItem* button = find("button");
    const QPointF at = centre(button);
    // A double click: the second press comes 80 ms after the first.
    pointer->press(at);
    pointer->wait(40);
    pointer->release(at);
    pointer->wait(40);
    pointer->press(at);
    pointer->wait(40);
    pointer->release(at);
    // The presses come at 0 and 80 ms and the releases at 40 and 120 ms. The first tap runs the
    // action, which raises taps to 1 and sets busy, so the second tap finds the button already
    // closed to input.
    EXPECT_EQ(taps(), 1);
}

TEST_F(Buttons, HighlightUnderlinesOnlyAnEnabledButton) {
    for (bool withAction : {true, false}) {
        load(kPrimaryScene);
        root->setProperty("withAction", withAction);
        QQuickItem* button = find("button");
        auto* pressable = button->findChild<QQuickItem*>(QString(), Qt::FindDirectChildrenOnly);
        pointer->hover(centre(button));
        EXPECT_EQ(pressable->property("hovered").toBool(), withAction);
        EXPECT_EQ(pressable->property("highlight").toBool(), withAction);
        EXPECT_EQ(prop("buttonLabel", "font").value<QFont>().underline(), withAction);
        // The button starts at y 100, so this point lies above it and ends the hover.
        pointer->hover({5, 5});
        EXPECT_FALSE(prop("buttonLabel", "font").value<QFont>().underline());
        EXPECT_FALSE(pressable->property("highlight").toBool());
        // Focus reached by the keyboard highlights; focus from a click does not.
        root->forceActiveFocus();
        pressable->forceActiveFocus(Qt::MouseFocusReason);
        EXPECT_FALSE(pressable->property("focused").toBool());
        root->forceActiveFocus();
        pressable->forceActiveFocus(Qt::TabFocusReason);
        EXPECT_EQ(pressable->property("focused").toBool(), withAction);
        delete root;
        root = nullptr;
    }
}

TEST_F(Buttons, PressedDragOffCancelsTheTap) {
    load(kPrimaryScene);
    QQuickItem* button = find("button");
    auto* pressable = button->findChild<QQuickItem*>(QString(), Qt::FindDirectChildrenOnly);
    pointer->press(centre(button));
    EXPECT_TRUE(pressable->property("pressed").toBool());
    // The point is still within the button's width but far below it, so the release happens
    // outside and must not count.
    pointer->move({10, 600});
    pointer->release({10, 600});
    EXPECT_FALSE(pressable->property("pressed").toBool());
    EXPECT_EQ(taps(), 0);
}

TEST_F(Buttons, LinkButtonColorsAndKeyboard) {
    load(R"(
Item {
    property int taps: 0
    LinkButton { objectName: "plain"; label: "Пригласить"; action: function() { parent.taps++ } }
    LinkButton { objectName: "secondary"; y: 50; label: "Позже"; secondary: true }
    LinkButton { objectName: "colored"; y: 100; label: "Удалить"; secondary: true; color: "#9A241C" }
}
)");
    EXPECT_EQ(prop("plain", "inkColor").value<QColor>(), QColor("#8E3F2A"));
    EXPECT_EQ(prop("secondary", "inkColor").value<QColor>(), QColor("#45413D"));
    // An explicit color wins over secondary, which this link sets as well.
    EXPECT_EQ(prop("colored", "inkColor").value<QColor>(), QColor("#9A241C"));
    for (const char* name : {"plain", "secondary"}) {
        auto* pressable = find(name)->findChild<QQuickItem*>(QString(), Qt::FindDirectChildrenOnly);
        pressable->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window.get(), Qt::Key_Space);
        QTest::keyClick(window.get(), Qt::Key_Space, Qt::NoModifier);
    }
    // Each link gets two Space presses: 2 from the plain one and 0 from the secondary one, which
    // has no action.
    EXPECT_EQ(taps(), 2);  // the link without an action ignores the keys
    EXPECT_GE(find("plain")->height(), 44.0);
}

// Every kit control shows its focus ring while the keyboard holds it, and only then.
TEST_F(Buttons, TheKeyboardsControlShowsAFocusRing) {
    load(R"(
Column {
    y: 20
    x: 20
    spacing: 20
    PrimaryButton { objectName: "primary"; width: 200; label: "Далее"; action: function() {} }
    LinkButton { objectName: "link"; label: "Пропустить"; action: function() {} }
    BackLink { objectName: "backLink"; place: "Назад"; action: function() {} }
    FilledButton { objectName: "filled"; width: 200; label: "Отправить"; action: function() {} }
    ListRow { objectName: "row"; width: 300; title: "Язык"; action: function() {} }
}
)");
    for (const char* name : {"primary", "link", "backLink", "filled", "row"}) {
        QQuickItem* control = find(name);
        ASSERT_TRUE(control) << name;
        // Searched by type and at any depth, because the controls here need not all keep their
        // pressable item as a direct child.
        auto* pressable = control->findChild<orvel::design::Pressable*>();
        QQuickItem* ring = control->findChild<QQuickItem*>(QStringLiteral("focusRing"));
        ASSERT_TRUE(pressable && ring) << name;
        root->forceActiveFocus();
        pressable->forceActiveFocus(Qt::MouseFocusReason);
        settle();
        EXPECT_FALSE(ring->isVisible()) << name << ": focus from a click shows no ring";
        root->forceActiveFocus();
        pressable->forceActiveFocus(Qt::TabFocusReason);
        settle();
        EXPECT_TRUE(ring->isVisible()) << name;
        EXPECT_GT(ring->width(), 0) << name;
        root->forceActiveFocus();
        settle();
        EXPECT_FALSE(ring->isVisible()) << name << ": the ring goes with the focus";
    }
}

TEST_F(Buttons, ColorsFollowTheThemeKind) {
    load(R"(
Item {
    LinkButton { objectName: "link"; label: "Пригласить" }
    SectionLabel { objectName: "label"; y: 50; text: "Общие" }
}
)");
    EXPECT_EQ(prop("link", "inkColor").value<QColor>().rgba(), 0xFF8E3F2Au);
    // The scene stays loaded, so the new colours show that the bindings follow the theme object by
    // themselves.
    orvel::design::OrvelTheme::instance()->setKind(orvel::design::OrvelThemeKind::dark);
    EXPECT_EQ(prop("link", "inkColor").value<QColor>().rgba(), 0xFFEE9373u);
    EXPECT_EQ(prop("label", "labelInk").value<QColor>().rgba(), 0xFFB0A69Du);
    // The theme instance outlives this test, so leaving it dark would change the colours later
    // tests read. The checks above are EXPECTs, so a wrong colour still lets this line run.
    orvel::design::OrvelTheme::instance()->setKind(orvel::design::OrvelThemeKind::day);
}
