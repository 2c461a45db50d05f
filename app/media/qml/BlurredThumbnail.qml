import QtQuick
import Orvel.Design
import Orvel.Media

// A photo not here yet: its tiny preview blurred, with a spinner in the middle while it is fetched.
Rectangle {
    id: root
    property alias bytes: image.bytes
    property bool busy: false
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
        objectName: "photo-spinner"
        visible: root.busy && root.width > 0
        anchors.centerIn: parent
        thickness: 2.5
        color: "white"
    }
    TapHandler { onTapped: root.tapped() }
}
