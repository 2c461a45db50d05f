import QtQuick
import Orvel.Shell

// The animated splash: one accessibility node "Orvel" over the painted scene; pointers only disturb
// the particles and never end the splash.
Item {
    id: scene

    property SplashAnimation animation: null

    objectName: "orvel-splash"
    opacity: animation ? animation.opacity : 1
    Accessible.role: Accessible.Animation
    Accessible.name: "Orvel"

    SplashSceneItem {
        anchors.fill: parent
        animation: scene.animation
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onPressed: (mouse) => { if (scene.animation) scene.animation.setPointer(mouse.x, mouse.y) }
        onPositionChanged: (mouse) => { if (scene.animation) scene.animation.setPointer(mouse.x, mouse.y) }
        onReleased: if (scene.animation) scene.animation.clearPointer()
        onCanceled: if (scene.animation) scene.animation.clearPointer()
        onExited: if (scene.animation) scene.animation.clearPointer()
    }
}
