import QtQuick
import Orvel.Design

// The block confirmation: title, text, then "Cancel" and the danger-coloured "Block" (closes with true).
Rectangle {
    id: box
    objectName: "confirm-block-dialog"
    property string title
    property string text
    property string cancelLabel
    property string confirmLabel
    property string confirmKey: "confirm-block"

    width: 320
    height: content.implicitHeight + 40
    radius: 20
    color: Theme.colors.solidSurface

    Column {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 12

        Text {
            width: parent.width
            text: box.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            text: box.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 15
        }
        Row {
            anchors.right: parent.right
            spacing: 16
            LinkButton {
                objectName: "cancel-block"
                label: box.cancelLabel
                secondary: true
                action: function() { Kit.popFalse(box) }
            }
            LinkButton {
                objectName: box.confirmKey
                label: box.confirmLabel
                colour: Theme.colors.danger
                action: function() { Kit.popTrue(box) }
            }
        }
    }
}
