import QtQuick
import Orvel.Design

// The bar above the composer while a reply is prepared: the answered message and the cancel control.
Item {
    id: bar
    objectName: "reply-bar"
    property string label
    property string body
    property string cancelLabel
    signal cancel()
    implicitHeight: 50

    Rectangle {
        id: stripe
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 3
        height: 34
        color: Theme.colors.accent
    }
    Column {
        anchors.left: stripe.right
        anchors.leftMargin: 10
        anchors.right: cancelArea.left
        anchors.verticalCenter: parent.verticalCenter
        Text {
            text: bar.label
            textFormat: Text.PlainText
            color: Theme.colors.accent
            font.family: Theme.bodyFamily
            font.pixelSize: 13
            font.weight: Font.Medium
        }
        Text {
            objectName: "reply-body"
            width: parent.width
            text: bar.body
            textFormat: Text.PlainText
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            color: Theme.colors.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
    }
    Item {
        id: cancelArea
        objectName: "reply-cancel"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        Accessible.role: Accessible.Button
        Accessible.name: bar.cancelLabel
        GlyphIcon { anchors.centerIn: parent; name: "x"; size: 18; color: Theme.colors.textSecondary }
        TapHandler { onTapped: bar.cancel() }
    }
}
