import QtQuick
import Orvel.Design
import Orvel.Shell

// Shown while the stored session is restored: the swan, the name and the tagline, appearing once.
Item {
    id: screen

    // 0 → 1 in 900 ms on an ease-out curve; at 1 at once when animations are off.
    property real appear: Theme.reducedMotion ? 1 : 0

    WelcomeTexts { id: texts }

    NumberAnimation on appear {
        running: !Theme.reducedMotion
        from: 0
        to: 1
        duration: 900
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0]
    }

    Item {
        anchors.fill: parent
        anchors.bottomMargin: 40

        Column {
            anchors.centerIn: parent

            SwanMascot {
                objectName: "welcome-swan"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 220
                height: 220
                size: 220
                mode: SwanMode.Splash
                label: "Orvel"
                opacity: screen.appear
                scale: 0.85 + 0.15 * screen.appear
            }
            Item { width: 1; height: 6 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: texts.text("welcome.title")
                textFormat: Text.PlainText
                color: Theme.colors.textPrimary
                font.family: Theme.displayFamily
                font.pixelSize: 40
                font.letterSpacing: 2.4
            }
            Item { width: 1; height: 8 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: texts.text("welcome.tagline")
                textFormat: Text.PlainText
                color: Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 16
            }
        }
    }
}
