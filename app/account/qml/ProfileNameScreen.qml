import QtQuick
import Orvel.Design
import Orvel.Account

// The profile-name screen ("/welcome") that a new account passes once.
Rectangle {
    id: screen
    property alias model: names

    color: Theme.colors.pageBackground

    ProfileNameModel { id: names }

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 96
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: column
            width: Math.min(screen.width - 48, 440)
            x: (screen.width - width) / 2
            y: 48
            spacing: 16

            PhoneSignInHeading {
                width: column.width
                title: names.texts.title
            }
            FormTextField {
                objectName: "first-name"
                width: column.width
                label: names.texts.firstName
                keyboardType: "name"
                text: names.firstName
                autofocus: true
                Component.onCompleted: input.maximumLength = 40
                onEdited: (text) => { names.firstName = text }
            }
            FormTextField {
                objectName: "last-name"
                width: column.width
                label: names.texts.lastName
                hint: names.texts.lastNameHint
                keyboardType: "name"
                text: names.lastName
                Component.onCompleted: input.maximumLength = 40
                onEdited: (text) => { names.lastName = text }
                onSubmitted: { if (!names.busy) names.save() }
            }
            Text {
                width: column.width
                text: names.texts.lead
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 14
            }
            PhoneSignInError {
                objectName: "name-error"
                width: column.width
                text: names.error
            }
            PrimaryButton {
                objectName: "welcome-next"
                width: column.width
                label: names.texts.next
                busy: names.busy
                action: () => names.save()
            }
            LinkButton {
                objectName: "welcome-later"
                anchors.horizontalCenter: parent.horizontalCenter
                label: names.texts.later
                action: names.busy ? null : () => names.later()
            }
        }
    }
}
