import QtQuick
import Orvel.Design
import Orvel.Account

// Looks a phone number up; closes with the person found (name, userId, username) or nothing.
Rectangle {
    id: dialog
    objectName: "findByPhoneSheet"
    property string title
    property alias model: lookup
    function acceptDefault() { if (!lookup.busy) lookup.submit() }
    width: 360
    implicitHeight: column.implicitHeight + 48
    height: implicitHeight
    radius: 20
    color: Theme.colors.solidSurface

    FindByPhoneModel {
        id: lookup
        onFound: (result) => { const nav = Kit.navigatorOf(dialog); if (nav) nav.pop(result) }
    }

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 12
        Text {
            width: parent.width
            text: dialog.title !== "" ? dialog.title : lookup.texts.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textPrimary
            font.family: Theme.displayFamily
            font.pixelSize: 20
        }
        FormTextField {
            objectName: "find-phone"
            width: parent.width
            label: lookup.texts.phoneLabel
            keyboardType: "phone"
            autofocus: true
            text: lookup.phoneText
            onEdited: (text) => { lookup.phoneText = text }
            onSubmitted: lookup.submit()
        }
        Text {
            objectName: "find-phone-error"
            visible: lookup.error !== ""
            width: parent.width
            text: lookup.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.danger
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
        Row {
            anchors.right: parent.right
            spacing: 16
            LinkButton {
                objectName: "find-phone-cancel"
                secondary: true
                label: lookup.texts.cancel
                action: () => Kit.maybePop(dialog)
            }
            LinkButton {
                objectName: "find-phone-go"
                label: lookup.texts.find
                action: lookup.busy ? null : () => lookup.submit()
            }
        }
    }
}
