import QtQuick
import Orvel.Design

// A person's row: round avatar, name with the optional verified badge, and one line under it.
Item {
    id: root
    property string name
    property string personId
    property string preview
    property bool verified: false
    property real avatarSize: 48
    property var gradient
    property var action
    width: parent ? parent.width : implicitWidth
    implicitWidth: 360
    implicitHeight: avatarSize + 20
    Accessible.role: tap.interactive ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.name

    Pressable {
        id: tap
        anchors.fill: parent
        action: root.action
    }
    Avatar {
        id: avatar
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        name: root.name
        avatarId: root.personId
        size: root.avatarSize
        gradient: root.gradient
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Row {
            width: parent.width
            spacing: 4
            Text {
                objectName: "personName"
                width: Math.min(implicitWidth, parent.width - (badge.visible ? 21 : 0))
                text: root.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 17
                font.weight: Font.Medium
            }
            VerifiedBadge {
                id: badge
                objectName: "verifiedBadge"
                visible: root.verified
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Text {
            objectName: "personPreview"
            visible: root.preview !== ""
            width: parent.width
            text: root.preview
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
    }
}
