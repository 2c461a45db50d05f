import QtQuick
import Orvel.Design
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
    Spinner {
        visible: root.width > 0
        anchors.centerIn: parent
        thickness: 2.5
        color: "white"
    }
    TapHandler { onTapped: root.tapped() }
}
