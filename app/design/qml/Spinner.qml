import QtQuick
import Orvel.Design

// The kit's loading ring: a ring with a gap at the top, turning once in 900 ms while it is shown.
Item {
    id: root
    property color color: Theme.colors.accent
    property real thickness: 3

    implicitWidth: 28
    implicitHeight: 28

    GapRing {
        anchors.fill: parent
        color: root.color
        strokeWidth: root.thickness
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
