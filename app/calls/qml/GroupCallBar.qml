import QtQuick
import Orvel.Design
import Orvel.Calls

// The bar over a group chat's messages while the group has a call; it takes no space otherwise.
Rectangle {
    id: bar
    objectName: "group-call-bar"
    property string groupId
    property string groupTitle
    readonly property alias model: groupCall

    visible: groupCall.shown
    implicitHeight: groupCall.shown ? 60 : 0
    height: implicitHeight
    color: Theme.colors.accentTint
    Accessible.role: Accessible.Button
    Accessible.name: groupCall.accessibleLabel

    GroupCallBarModel {
        id: groupCall
        groupId: bar.groupId
        groupTitle: bar.groupTitle
    }

    GlyphIcon {
        id: icon
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        name: groupCall.icon
        size: 22
        width: 22
        height: 22
        color: Theme.colors.accent
    }
    Column {
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.right: avatars.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "group-call-heading"
            width: parent.width
            text: groupCall.heading
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "group-call-line"
            width: parent.width
            text: groupCall.line
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.colors.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 13
        }
    }
    Row {
        id: avatars
        anchors.right: action.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: -6
        Repeater {
            model: groupCall.avatarIds
            Avatar {
                size: 24
                width: 24
                height: 24
                avatarId: modelData
                name: groupCall.avatarNames[index] || ""
            }
        }
    }
    Text {
        id: action
        objectName: "group-call-join"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: groupCall.action
        textFormat: Text.PlainText
        color: groupCall.actionAccent ? Theme.colors.accent : Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    MouseArea {
        anchors.fill: parent
        onClicked: groupCall.tap()
    }
}
