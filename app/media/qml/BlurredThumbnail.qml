import QtQuick
import Orvel.Media

// A photo still arriving: its tiny preview blurred, with a spinner in the middle.
Rectangle {
    id: root
    property alias bytes: image.bytes
    property string accessibleName
    signal tapped()

    radius: 14
    clip: true
    color: "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName

    EncodedImage {
        id: image
        anchors.fill: parent
        cover: true
        blurred: true
    }
    Rectangle {
        visible: root.width > 0
        anchors.centerIn: parent
        width: 28
        height: 28
        radius: 14
        color: "transparent"
        border.width: 2.5
        border.color: "white"
        RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: root.visible && root.width > 0 }
        Rectangle { width: 10; height: 10; color: "transparent"; anchors.top: parent.top }
    }
    TapHandler { onTapped: root.tapped() }
}
