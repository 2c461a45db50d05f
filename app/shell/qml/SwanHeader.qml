import QtQuick
import Orvel.Design
import Orvel.Shell

// The assistant tab's breathing swan.
Item {
    id: header
    property real screenHeight: Window.height
    readonly property real side: Shell.swanHeaderSide(screenHeight)
    // Breathes below a live backdrop while it can be seen; stands at rest otherwise.
    readonly property real breath: Shell.swanHeaderBreath(motion.time)

    width: side
    height: side

    GlyphIcon {
        anchors.centerIn: parent
        name: "swan"
        size: Math.min(150, header.side)
        width: size
        height: size
        color: Theme.scene.swanColor
        scale: 0.96 + 0.04 * header.breath
        opacity: 0.8 + 0.2 * header.breath
    }

    IdleMotion {
        id: motion
        objectName: "swanHeaderMotion"
    }
}
