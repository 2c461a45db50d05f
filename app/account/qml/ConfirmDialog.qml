import QtQuick
import Orvel.Design

// A question with two answers: cancel closes with false, the action with true. Closing it any other
// way answers nothing.
Rectangle {
    id: dialog
    objectName: "confirmDialog"
    property string title
    property string text
    property string cancelLabel
    property string okLabel
    property string okKey: "confirm-ok"
    property bool danger: false
    function acceptDefault() { Kit.popTrue(dialog) }
    width: 340
    implicitHeight: column.implicitHeight + 48
    height: implicitHeight
    radius: 20
    color: Theme.colors.solidSurface

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 12
        Text {
            objectName: "confirmTitle"
            width: parent.width
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textPrimary
            font.family: Theme.displayFamily
            font.pixelSize: 20
        }
        Text {
            width: parent.width
            visible: dialog.text !== ""
            text: dialog.text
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
                objectName: "confirm-cancel"
                secondary: true
                label: dialog.cancelLabel
                action: () => Kit.popFalse(dialog)
            }
            LinkButton {
                objectName: dialog.okKey
                label: dialog.okLabel
                color: dialog.danger ? Theme.colors.danger : undefined
                action: () => Kit.popTrue(dialog)
            }
        }
    }
}
