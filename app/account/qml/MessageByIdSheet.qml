import QtQuick
import Orvel.Design
import Orvel.Account

// A user id and the name to save it as; closes with both (id, name) or nothing.
Rectangle {
    id: dialog
    objectName: "messageByIdSheet"
    property alias model: byId
    function acceptDefault() { byId.submit() }
    width: 360
    implicitHeight: column.implicitHeight + 48
    height: implicitHeight
    radius: 20
    color: Theme.colors.solidSurface

    MessageByIdModel {
        id: byId
        onDone: (answer) => { const nav = Kit.navigatorOf(dialog); if (nav) nav.pop(answer) }
    }

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 12
        Text {
            width: parent.width
            text: byId.texts.title
            textFormat: Text.PlainText
            color: Theme.colors.textPrimary
            font.family: Theme.displayFamily
            font.pixelSize: 20
        }
        FormTextField {
            objectName: "by-id-field"
            width: parent.width
            label: byId.texts.idLabel
            autofocus: true
            text: byId.idText
            onEdited: (text) => { byId.idText = text }
        }
        Text {
            objectName: "by-id-error"
            visible: byId.error !== ""
            width: parent.width
            text: byId.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.danger
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
        FormTextField {
            objectName: "by-id-name"
            width: parent.width
            label: byId.texts.saveAs
            keyboardType: "name"
            text: byId.nameText
            onEdited: (text) => { byId.nameText = text }
            onSubmitted: byId.submit()
        }
        Row {
            anchors.right: parent.right
            spacing: 16
            LinkButton {
                objectName: "by-id-cancel"
                secondary: true
                label: byId.texts.cancel
                action: () => Kit.maybePop(dialog)
            }
            LinkButton {
                objectName: "by-id-ok"
                label: byId.texts.message
                action: () => byId.submit()
            }
        }
    }
}
