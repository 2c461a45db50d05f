import QtQuick
import Orvel.Design

// A button on the viewer's black: tonal, or flat as a text button.
Rectangle {
    id: button
    property string label
    property bool flat: false
    signal activated()

    width: Math.max(120, text.implicitWidth + 32)
    height: 44
    radius: 22
    color: flat ? "transparent" : Qt.rgba(1, 1, 1, tap.pressed ? 0.28 : 0.18)
    Accessible.role: Accessible.Button
    Accessible.name: label
    Text {
        id: text
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        color: "#F4F3EF"
        font.family: Theme.bodyFamily
        font.pixelSize: 15
        font.weight: Font.Medium
    }
    TapHandler { id: tap; gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: button.activated() }
}
