import QtQuick
import Orvel.Design

// One action of the viewer's bottom bar: glyph over label.
Item {
    id: button
    property string glyph
    property string label
    signal activated()

    width: Math.max(72, column.implicitWidth)
    height: 56
    Accessible.role: Accessible.Button
    Accessible.name: label

    Rectangle {
        anchors.centerIn: parent
        width: 72
        height: 72
        radius: 36
        color: "white"
        opacity: tap.pressed ? 0.12 : 0
    }
    Column {
        id: column
        anchors.centerIn: parent
        spacing: 4
        GlyphIcon { anchors.horizontalCenter: parent.horizontalCenter; name: button.glyph; size: 24; color: "#F4F3EF" }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: button.label
            textFormat: Text.PlainText
            color: "#F4F3EF"
            font.family: Theme.bodyFamily
            font.pixelSize: 13  // 12.5: Qt sizes text in whole pixels
        }
    }
    // The tap is the button's alone: the photo under the bar does not toggle the bars on it.
    TapHandler { id: tap; gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: button.activated() }
}
