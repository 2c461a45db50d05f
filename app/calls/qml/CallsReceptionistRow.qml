import QtQuick
import Orvel.Design

// The receptionist's row of the calls tab: the assistant's avatar, its title and subtitle and the
// number of fresh cards.
Item {
    id: row
    property string name
    property string title
    property string subtitle
    property int count: 0
    signal tapped()
    implicitHeight: 76
    Accessible.role: Accessible.Button
    Accessible.name: title

    Avatar {
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        size: 52
        width: 52
        height: 52
        name: row.name
        avatarId: "orvel"
    }
    Column {
        x: 84
        width: row.width - 84 - 56
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 16
            font.weight: Font.Medium
        }
        Text {
            width: parent.width
            text: row.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.colors.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
    }
    CountBadge {
        objectName: "secretary-count"
        visible: row.count > 0
        count: row.count
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
    }
    MouseArea {
        anchors.fill: parent
        onClicked: row.tapped()
    }
}
