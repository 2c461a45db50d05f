import QtQuick
import Orvel.Design

// One history row: avatar (square for a group), the name (in the error colour when missed), the
// subtitle, the note when there is one and the time; rows after the first start with a divider.
Item {
    id: row
    required property int index
    required property string rowId
    required property bool group
    required property string subtitle
    required property bool missed
    required property string name
    required property string peerId
    required property string note
    required property string timeLabel
    required property bool divider
    signal tapped()
    implicitHeight: line.height + (row.divider ? 1 : 0)
    Accessible.role: Accessible.Button
    Accessible.name: row.name

    Rectangle {
        visible: row.divider
        x: 86
        width: Math.max(0, row.width - 86)
        height: 1
        color: Theme.colors.divider
    }
    Item {
        id: line
        y: row.divider ? 1 : 0
        width: row.width
        height: Math.max(76, texts.implicitHeight + 24)
        Avatar {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            size: 52
            width: 52
            height: 52
            name: row.name
            avatarId: row.peerId
            square: row.group
        }
        Column {
            id: texts
            x: 86
            width: line.width - 86 - 72
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "call-name"
                width: parent.width
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: row.missed ? Theme.colors.danger : Theme.colors.textPrimary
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
            Text {
                objectName: "call-note"
                visible: row.note.length > 0
                width: parent.width
                text: row.note
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textMuted
                font.family: Theme.bodyFamily
                font.pixelSize: 13
            }
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: row.timeLabel
            textFormat: Text.PlainText
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 13
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: row.tapped()
    }
}
