/*
 * Loads QML that uses the kit's registered types and checks three things: that faults in bindings
 * are detected, that bindings follow the theme, and that items on screen match what their painters
 * draw. Scenes are first created without a window; tests that need visibility or pixels call
 * `show` afterwards. Image tests grab the window and compare it with a picture composed in C++,
 * either exactly or within a stated tolerance. The theme is a shared singleton, so each test hands
 * it back as day.
 */
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "GallerySheets.h"
#include "ImageTesting.h"
#include "design/DesignQmlTypes.h"
#include "design/backdrop/SceneBackdrop.h"
#include "design/backdrop/ScenePainter.h"
#include "design/painters/PaintedImageItem.h"
#include "design/swan/SwanMascotItem.h"
#include "design/theme/OrvelTheme.h"
#include "support/FakeTime.h"
#include "support/QmlHarness.h"
#include "support/QmlWarningCheck.h"

using namespace orvel::design;

namespace {

class KitQml : public ::testing::Test, protected orvel::test::QmlHarness {
protected:
    // The generated registration function is called directly, and the static flag keeps it to one
    // call even if the suite is set up again in the same process.
    static void SetUpTestSuite() {
        static bool registered = false;
        if (!registered) qml_register_types_Orvel_Design();
        registered = true;
    }
    // The scene is closed before the theme changes back, so its bindings are not evaluated again
    // on the way out.
    void TearDown() override {
        close();
        OrvelTheme::instance()->setKind(OrvelThemeKind::day);
    }

    // Builds `body` (QML with the design imports added) as the scene's root, outside any window.
    QQuickItem* load(const QByteArray& body) { return create("import QtQuick\nimport Orvel.Design\n" + body); }
};

}  // namespace

// The check every test program runs: each kind of QML fault, made by real QML, is caught; other
// messages that merely name an error type are not.
TEST_F(KitQml, EveryKindOfQmlFaultIsCaughtByTheTestsCheck) {
    // `what` is both the name of the case and the text that a collected message must contain.
    struct Case {
        const char* what;
        QByteArray body;
    };
    const Case cases[] = {
        {"ReferenceError", "Item { property int n: missingName + 1 }"},
        {"TypeError", "Item { property int n: { let o = null; return o.x } }"},
        {"Cannot read property", "Item { property var o; property int n: o.x }"},
        {"Binding loop", "Item { width: height + 1; height: width + 1 }"},
        {"Unable to assign", "Item { property var v; property int n: v }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Collects the faults raised during this pass so that they can be examined; it is in place
        // before loading because bindings are evaluated while the scene is created.
        orvel::test::ExpectedQmlFaults faults;
        // The faulty bindings do not stop creation: each body still yields a root item, and the
        // fault appears only as a message.
        ASSERT_TRUE(load(c.body));
        closeScene();
        const QStringList messages = faults.messages();
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_TRUE(messages.join(QLatin1Char('\n')).contains(QLatin1String(c.what)))
            << messages.join(';').toStdString();
    }
    // "CallTypeError" contains "TypeError", so a plain substring search would wrongly report the
    // first message.
    for (const char* other : {"the call signal failed: CallTypeError", "no provider scope above it"})
        EXPECT_FALSE(orvel::test::isQmlFault(QString::fromLatin1(other))) << other;
}

TEST_F(KitQml, ScreensBindToThemeRolesThatFollowTheKind) {
    load(R"(
        Item {
            property color page: Theme.colors.pageBackground
            property color muted: Theme.text.bodySmall.color
            property string body: Theme.text.bodyMedium.font.family
            property string display: Theme.text.displaySmall.font.family
            property real bodySize: Theme.text.bodyMedium.font.pixelSize
            property color swan: Theme.scene.swanColor
            property color badge: Theme.signalColors.identityVerified
            property int kind: Theme.kind
            property bool dark: Theme.dark
        })");
    ASSERT_TRUE(root);
    // The values are compared as alpha, red, green, blue, so full opacity is checked along with
    // the colour.
    EXPECT_EQ(root->property("page").value<QColor>().rgba(), 0xFFF6F1ECu);
    EXPECT_EQ(root->property("muted").value<QColor>().rgba(), 0xFF5E5852u);
    EXPECT_EQ(root->property("body").toString(), QStringLiteral("Onest"));
    EXPECT_EQ(root->property("display").toString(), QStringLiteral("Unbounded"));
    EXPECT_EQ(root->property("bodySize").toInt(), 15);
    EXPECT_EQ(root->property("swan").value<QColor>().rgba(), 0xFFB4553Au);
    EXPECT_EQ(root->property("kind").toInt(), 2);
    // The scene is not loaded again: the same properties are read after the switch, so new values
    // prove that the bindings were notified.
    OrvelTheme::instance()->setKind(OrvelThemeKind::dark);
    EXPECT_EQ(root->property("page").value<QColor>().rgba(), 0xFF161312u);
    EXPECT_EQ(root->property("swan").value<QColor>().rgba(), 0xFFC9664Au);
    EXPECT_EQ(root->property("badge").value<QColor>().rgba(), 0xFF9DBDF0u);
    EXPECT_TRUE(root->property("dark").toBool());
}

TEST_F(KitQml, KitComponentsComposeUnderTheBackdrop) {
    load(R"(
        SceneBackdrop {
            width: 320; height: 200
            kind: ThemeKind.Warm
            live: false
            Column {
                SwanMascot { objectName: "mascot"; size: 64; mode: SwanMode.Breath; label: "Swan" }
                SwanLogo { objectName: "logo"; size: 40 }
                GlyphIcon { objectName: "glyph"; name: "mic"; size: 24; color: Theme.colors.accent }
                DeliveryMark { objectName: "mark"; tick: BubbleTick.Delivered; color: Theme.colors.ownBubbleMeta }
                ProgressArc { progress: 0.5; color: Theme.colors.accent }
                CheckBadge { color: Theme.signalColors.businessVerified }
                BubbleTail { mirrored: true; color: Theme.colors.ownBubble }
                Watermark { width: 100; height: 40; text: "id 42" }
                Ticks { doubled: true; color: "black" }
            }
        })");
    ASSERT_TRUE(root);
    auto* backdrop = qobject_cast<SceneBackdrop*>(root);
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->palette().kind, OrvelThemeKind::warm);
    auto* mascot = root->findChild<SwanMascotItem*>(QStringLiteral("mascot"));
    ASSERT_TRUE(mascot);
    EXPECT_EQ(mascot->mode(), OrvelSwanMode::breath);
    // With `live` false the mascot inside the backdrop stands still, at the fixed time of 5.0,
    // which makes its pose repeatable.
    EXPECT_FALSE(mascot->moving());
    EXPECT_DOUBLE_EQ(mascot->time(), 5.0);
    // Movement needs both a live backdrop and a visible window. Here only the first holds; after
    // `show` both do.
    backdrop->setLive(true);
    EXPECT_FALSE(mascot->moving()) << "nothing moves where it cannot be seen";
    ASSERT_TRUE(show({320, 200}));
    EXPECT_TRUE(mascot->moving());
    auto* logo = root->findChild<SwanMascotItem*>(QStringLiteral("logo"));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->mode(), OrvelSwanMode::still);
    EXPECT_EQ(logo->property("label").toString(), QStringLiteral("Orvel"));
    EXPECT_FALSE(logo->moving()) << "the still logo never animates";
    EXPECT_EQ(root->findChild<QQuickItem*>(QStringLiteral("mark"))->implicitWidth(), 16);
    window->hide();
    // Hiding takes effect through events, so they are processed before the mascot is checked
    // again.
    orvel::test::drainEvents();
    EXPECT_FALSE(mascot->moving()) << "a hidden window stops it";
}

TEST_F(KitQml, BackdropItemInAWindowLooksLikeThePainter) {
    load(R"(
        SceneBackdrop {
            width: 240; height: 160
            live: false
            Rectangle { x: 200; y: 120; width: 20; height: 20; color: "#0000ff" }
        })");
    ASSERT_TRUE(root);
    auto* backdrop = qobject_cast<SceneBackdrop*>(root);
    ASSERT_TRUE(show({240, 160}));
    for (OrvelThemeKind kind : {OrvelThemeKind::day, OrvelThemeKind::warm, OrvelThemeKind::dark}) {
        backdrop->setKind(int(kind));
        // The grab is converted to the format of the pictures it is compared with, so that
        // differences come from the drawing alone.
        const QImage frame = window->grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(frame.size(), QSize(240, 160));
        // Content sits above the scene.
        EXPECT_EQ(QColor::fromRgba(frame.pixel(210, 130)).rgb(), QColor(0, 0, 255).rgb());
        // Elsewhere the scene graph's stack of layers matches the painter's composite at time 0.
        QImage expected = orvel::gallery::backdrop(kind, QSize(240, 160), 0);
        QImage actual = frame;
        // The scene's blue square is painted into the expected picture too; otherwise its 400
        // pixels would count as differences. The temporary painter ends with the statement, so the
        // image is complete when it is compared.
        QPainter(&expected).fillRect(QRect(200, 120, 20, 20), QColor(0, 0, 255));
        // Allows 1920 of the 38400 pixels, 5%, to differ by more than the tolerance of 10, since
        // the two ways of blending layers need not round alike.
        EXPECT_LE(orvel::test::differingPixels(actual, expected, 10), 240 * 160 / 20)
            << themeKindText(kind).toStdString();
        // The window's flat scene, drawn part by part as it is repainted, is the whole flat scene.
        ScenePainter flat(scenePaletteFor(kind));
        // Uses the backdrop's own time, so both sides show the same moment and no pixel may
        // differ.
        QImage whole = flat.renderFlat(QSizeF(240, 160), backdrop->time()).convertToFormat(frame.format());
        QPainter(&whole).fillRect(QRect(200, 120, 20, 20), QColor(0, 0, 255));
        EXPECT_EQ(orvel::test::differingPixels(frame, whole, 0), 0) << themeKindText(kind).toStdString();
    }
}

TEST_F(KitQml, PaintedKitItemsShowExactlyWhatTheirPaintersDraw) {
    load(R"(
        Rectangle {
            width: 120; height: 40
            color: "#ffffff"
            GlyphIcon { x: 3; y: 5; name: "mic"; size: 24; color: "#336699" }
            SwanMascot { x: 40; y: 2; size: 36; mode: SwanMode.Still; label: "Swan" }
        })");
    ASSERT_TRUE(root);
    ASSERT_TRUE(show({120, 40}));
    const QImage frame = window->grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage expected(QSize(120, 40), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    int items = 0;
    // Each painter draws into its own transparent image, which is then placed at the item's scene
    // position, (3, 5) for the glyph and (40, 2) for the swan. This rebuilds the frame without the
    // scene graph.
    for (auto* item : root->findChildren<QQuickItem*>()) {
        auto* painted = qobject_cast<orvel::design::PaintedImageItem*>(item);
        if (!painted) continue;
        ++items;
        QImage own(painted->size().toSize(), QImage::Format_ARGB32_Premultiplied);
        own.fill(Qt::transparent);
        {
            // The inner block ends the painter before its image is drawn into the expected
            // picture.
            QPainter p(&own);
            painted->paint(&p);
        }
        QPainter(&expected).drawImage(painted->mapToScene(QPointF(0, 0)), own);
    }
    // Confirms that both the glyph and the swan took part in the comparison and neither was
    // skipped by the cast.
    EXPECT_EQ(items, 2);
    EXPECT_EQ(orvel::test::differingPixels(frame, expected, 0), 0);
}
