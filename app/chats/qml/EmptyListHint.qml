import QtQuick
import Orvel.Design

// A centred muted hint where a list has nothing to show.
Item {
    property alias text: label.text
    implicitHeight: label.implicitHeight + 64

    Text {
        id: label
        objectName: "empty-hint"
        x: 32
        y: 32
        width: Math.max(0, parent.width - 64)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: Theme.colors.textMuted
        font.family: Theme.bodyFamily
        font.pixelSize: 15
    }
}
