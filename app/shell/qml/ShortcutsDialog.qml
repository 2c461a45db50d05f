import QtQuick
import Orvel.Design
import Orvel.Shell

// The keyboard shortcuts, always written with Ctrl, and one action that closes the dialog.
Rectangle {
    id: dialog
    objectName: "shortcutsDialog"
    property var model
    width: 360
    implicitHeight: column.implicitHeight + 48
    height: implicitHeight
    radius: 20
    color: Theme.colors.solidSurface

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 8
        Text {
            width: parent.width
            text: dialog.model ? dialog.model.shortcutsTitle : ""
            textFormat: Text.PlainText
            color: Theme.colors.textPrimary
            font.family: Theme.displayFamily
            font.pixelSize: 20
            wrapMode: Text.Wrap
        }
        Repeater {
            model: dialog.model ? dialog.model.shortcutLines : []
            delegate: Text {
                required property string modelData
                width: column.width
                text: modelData
                textFormat: Text.PlainText
                color: Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 15
                wrapMode: Text.Wrap
            }
        }
        LinkButton {
            objectName: "gotIt"
            anchors.right: parent.right
            label: dialog.model ? dialog.model.dialogAction : ""
            action: () => Kit.maybePop(dialog)
        }
    }
}
