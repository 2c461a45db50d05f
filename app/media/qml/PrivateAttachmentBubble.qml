import QtQuick
import Orvel.Design

// The chip of a private attachment: a flame for view-once or timed ones, else a padlock, and its
// label. The picture itself never shows in the chat.
Rectangle {
    id: chip
    required property var model
    signal open()

    objectName: "private-" + model.attachmentId
    width: row.implicitWidth + 24
    height: 40
    radius: 20
    color: Theme.colors.accentTint

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        GlyphIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.model.privateFlame ? "alarm" : "lock"
            size: 18
            color: Theme.colors.accent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.model.privateLabel
            textFormat: Text.PlainText
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
        Spinner {
            visible: chip.model.privateBusy
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            thickness: 2
        }
    }
    TapHandler {
        enabled: chip.model.privateOpens
        onTapped: chip.open()
    }
}
