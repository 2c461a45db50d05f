import QtQuick
import Orvel.Design

// The feed's progress ring, turning while it is shown. `gap` is the colour behind it.
Rectangle {
    id: ring
    property color gap: Theme.colors.pageBackground
    width: 28
    height: 28
    radius: 14
    color: "transparent"
    border.width: 3
    border.color: Theme.colors.accent
    Rectangle { width: 10; height: 10; color: ring.gap }
    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: ring.visible
    }
}
