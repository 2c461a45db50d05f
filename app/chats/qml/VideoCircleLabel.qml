import QtQuick
import Orvel.Design
import Orvel.Chats

// The pill over a round video message: its text and, when muted, a crossed-out speaker.
Rectangle {
    id: pill
    property string text
    property bool muted: false
    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 6
    radius: 10
    color: Qt.rgba(0, 0, 0, 0.5)
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.family: Theme.bodyFamily
            font.pixelSize: 12
        }
        GlyphIcon {
            objectName: "muted-mark"
            visible: pill.muted
            anchors.verticalCenter: parent.verticalCenter
            name: "vol"
            size: 14
            width: 14
            height: 14
            colour: "#FFFFFF"
            Accessible.role: Accessible.Graphic
            Accessible.name: ChatTiles.mutedLabel()
            Rectangle {
                anchors.centerIn: parent
                width: 17
                height: 1.5
                rotation: -45
                color: "#FFFFFF"
            }
        }
    }
}
