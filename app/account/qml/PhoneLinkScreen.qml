import QtQuick
import Orvel.Design
import Orvel.Account

// The phone approves a waiting computer ("/link"), found by the deep link's token or the typed code.
FormPage {
    id: screen
    property var screenArguments: ({})
    property alias model: link
    title: link.texts.title
    back: link.texts.back

    PhoneLinkModel {
        id: link
        token: screen.screenArguments ? screen.screenArguments.token : undefined
    }

    Column {
        x: 16
        width: parent.width - 32
        spacing: 16
        topPadding: 8

        Text {
            objectName: "link-done"
            visible: link.doneText !== ""
            width: parent.width
            text: link.doneText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 18
        }
        Column {
            visible: link.doneText === "" && !link.hasPreview
            width: parent.width
            spacing: 16
            Text {
                width: parent.width
                text: link.texts.lead
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
            FormTextField {
                objectName: "link-code-field"
                width: parent.width
                label: link.texts.codeField
                keyboardType: "number"
                text: link.codeText
                onEdited: (text) => { link.codeText = text }
                onSubmitted: { if (!link.busy) link.findByCode() }
            }
            PrimaryButton {
                objectName: "link-find"
                width: parent.width
                label: link.texts.find
                busy: link.busy
                action: () => link.findByCode()
            }
        }
        Column {
            visible: link.doneText === "" && link.hasPreview
            width: parent.width
            spacing: 16
            GroupedCard {
                x: -16
                width: parent.width + 32
                ListRow {
                    objectName: "link-preview"
                    icon: "shield"
                    title: link.previewName
                    subtitle: link.previewSubtitle
                }
            }
            Text {
                width: parent.width
                text: link.texts.warning
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 14
            }
            PrimaryButton {
                objectName: "link-approve"
                width: parent.width
                label: link.texts.connect
                busy: link.busy
                action: () => link.approve()
            }
            LinkButton {
                objectName: "link-deny"
                anchors.horizontalCenter: parent.horizontalCenter
                secondary: true
                label: link.texts.notMe
                action: () => link.deny()
            }
        }
        Text {
            objectName: "link-error"
            visible: link.error !== ""
            width: parent.width
            text: link.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.danger
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
    }
}
