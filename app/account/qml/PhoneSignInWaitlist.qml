import QtQuick
import Orvel.Design

// The waitlist view: the place in line and the waiting time, the invite hint, "Check my place" and
// "Different number".
Column {
    id: root
    required property var model
    spacing: 16

    SwanLogo {
        size: 40
        width: 40
        height: 40
    }
    PhoneSignInHeading {
        width: root.width
        title: root.model.texts.waitTitle
        lead: root.model.texts.waitLead
    }
    GroupedCard {
        width: root.width + 32
        x: -16
        Column {
            width: parent.width
            padding: 16
            spacing: 6
            Text {
                text: root.model.texts.placeInLine
                textFormat: Text.PlainText
                color: Theme.colors.textMuted
                font.family: Theme.bodyFamily
                font.pixelSize: 12
                font.letterSpacing: 1.2
            }
            Text {
                objectName: "wait-position"
                text: root.model.waitPosition
                textFormat: Text.PlainText
                color: Theme.colors.textPrimary
                font.family: Theme.displayFamily
                font.pixelSize: 40
            }
            Text {
                objectName: "wait-eta"
                width: parent.width - 32
                text: root.model.waitEta
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
        }
    }
    Row {
        width: root.width
        spacing: 12
        GlyphIcon {
            name: "users"
            size: 22
            color: Theme.colors.accent
        }
        Text {
            width: parent.width - 34
            text: root.model.texts.inviteHint
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
    }
    PhoneSignInError {
        width: root.width
        text: root.model.error
    }
    PrimaryButton {
        objectName: "check-place"
        width: root.width
        label: root.model.texts.checkPlace
        busy: root.model.busy
        action: () => root.model.checkPlace()
    }
    LinkButton {
        objectName: "other-number"
        anchors.horizontalCenter: parent.horizontalCenter
        secondary: true
        label: root.model.texts.otherNumber
        action: () => root.model.back()
    }
}
