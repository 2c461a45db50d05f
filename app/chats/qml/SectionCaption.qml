import QtQuick
import Orvel.Design
import Orvel.Chats

// A small upper-case caption above a group.
Item {
    property string text
    implicitHeight: label.implicitHeight + 14
    Text {
        id: label
        y: 10
        width: parent.width
        text: ChatTiles.upper(parent.text)
        textFormat: Text.PlainText
        color: Theme.signalColors.labelInk
        font.family: Theme.bodyFamily
        font.pixelSize: 10
        font.weight: Font.Medium
        font.letterSpacing: 2.4
    }
}
