import QtQuick
import Orvel.Design

// One bulleted line: a 4 x 4 dot 9 below the top and 9 left of the text.
Item {
    id: root
    property string text
    property color presence: Theme.signalColors.presence
    property color textColor: Theme.colors.textPrimary
    property string fontFamily: Theme.bodyFamily
    implicitHeight: label.implicitHeight + 4
    Rectangle {
        y: 9
        width: 4
        height: 4
        radius: 2
        color: root.presence
    }
    Text {
        id: label
        x: 13
        width: root.width - 13
        text: root.text
        textFormat: Text.PlainText
        color: root.textColor
        font.family: root.fontFamily
        font.pixelSize: 15
        wrapMode: Text.Wrap
    }
}
