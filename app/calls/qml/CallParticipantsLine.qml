import QtQuick
import Orvel.Design

// The members of a group call as small avatars with their names, in one scrolling line.
ListView {
    id: line
    property var names: []
    orientation: ListView.Horizontal
    spacing: 12
    implicitHeight: 70
    clip: true
    model: line.names
    delegate: Column {
        width: 56
        spacing: 4
        Avatar {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 40
            width: 40
            height: 40
            name: modelData
            avatarId: modelData
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: modelData
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.colors.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 11
        }
    }
}
