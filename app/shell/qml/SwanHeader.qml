import QtQuick
import Orvel.Design
import Orvel.Shell

// The assistant tab's breathing swan.
Item {
    id: header
    property real screenHeight: Window.height
    readonly property real side: Shell.swanHeaderSide(screenHeight)
    property real breath: 0

    width: side
    height: side

    GlyphIcon {
        anchors.centerIn: parent
        name: "swan"
        size: Math.min(150, header.side)
        width: size
        height: size
        colour: Theme.scene.swanColour
        scale: 0.96 + 0.04 * header.breath
        opacity: 0.8 + 0.2 * header.breath
    }

    SequentialAnimation on breath {
        id: breathing
        running: !Theme.reducedMotion
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 3200; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
        NumberAnimation { from: 1; to: 0; duration: 3200; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
    }
}
