import QtQuick
import Orvel.Design
import Orvel.Account

// Invites left, sending an invite to a Russian number, and the invites sent ("/invites").
FormPage {
    id: screen
    property alias model: invites
    title: invites.texts.title
    back: invites.texts.back

    InvitesModel { id: invites }

    Text {
        x: 20
        width: parent.width - 40
        bottomPadding: 12
        text: invites.texts.lead
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 15
    }
    GroupedCard {
        width: parent.width
        Item {
            width: parent.width
            height: 64
            Text {
                id: leftLabel
                x: 16
                anchors.baseline: leftCount.baseline
                text: invites.texts.left
                textFormat: Text.PlainText
                color: Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 17
            }
            Text {
                id: leftCount
                objectName: "invites-left"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: invites.leftText
                textFormat: Text.PlainText
                color: Theme.colors.accent
                font.family: Theme.displayFamily
                font.pixelSize: 30
            }
        }
    }
    Column {
        x: 16
        width: parent.width - 32
        topPadding: 16
        spacing: 12
        FormTextField {
            objectName: "invite-phone"
            width: parent.width
            label: invites.texts.phoneLabel
            prefix: "+7"
            keyboardType: "phone"
            text: invites.phoneText
            onEdited: (text) => { invites.phoneText = text }
            onSubmitted: invites.send()
        }
        PrimaryButton {
            objectName: "invite-send"
            width: parent.width
            label: invites.texts.invite
            busy: invites.busy
            action: invites.canSend ? () => invites.send() : null
        }
        Text {
            objectName: "invite-message"
            visible: text !== ""
            width: parent.width
            text: invites.error !== "" ? invites.error : invites.notice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: invites.error !== "" ? Theme.colors.danger : Theme.signalColors.positive
            font.family: Theme.bodyFamily
            font.pixelSize: 15
        }
    }
    SectionLabel {
        visible: invites.invites.length > 0
        width: parent.width
        height: visible ? implicitHeight : 0
        text: invites.invitedCaption
    }
    GroupedCard {
        visible: invites.invites.length > 0
        width: parent.width
        Repeater {
            model: invites.invites
            delegate: ListRow {
                required property var modelData
                required property int index
                objectName: "invite-" + index
                icon: "profile"
                title: modelData.phone
                subtitle: modelData.subtitle
                value: modelData.status
            }
        }
    }
    Text {
        objectName: "invites-failed"
        visible: invites.failed
        x: 20
        width: parent.width - 40
        topPadding: 12
        text: invites.texts.loadFailed
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textMuted
        font.family: Theme.bodyFamily
        font.pixelSize: 15
    }
}
