import QtQuick
import Orvel.Design

// A centred muted line between messages: a day name or the unread marker.
Item {
    property string text
    implicitHeight: label.implicitHeight + 20
    Text {
        id: label
        y: 10
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: parent.text
        textFormat: Text.PlainText
        color: Theme.colors.textMuted
        font.family: Theme.bodyFamily
        font.pixelSize: 13
    }
}
