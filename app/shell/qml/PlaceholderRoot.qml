import QtQuick
import Orvel.Design

// Shown until the root app is in place.
SceneBackdrop {
    id: root
    kind: Theme.kind
    live: true
    Rectangle {
        anchors.fill: parent
        color: Theme.colors.pageBackground
        opacity: 0.0
    }
    Text {
        anchors.centerIn: parent
        text: "Orvel"
        textFormat: Text.PlainText
        font: Theme.text.displaySmall.font
        color: Theme.text.displaySmall.color
    }
}
