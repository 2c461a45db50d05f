import QtQuick
import Orvel.Design
import Orvel.Calls

// The video layout of an active call: the first remote camera over the whole stage (the title's
// avatar while there is none), the local camera's preview in the corner while it is published, and
// the title and the status over them.
Rectangle {
    id: stage
    property string title
    property string peer
    property string status
    property bool statusIsError: false
    color: "#101418"

    CallVideoFrame {
        id: remoteVideo
        objectName: "remote-video"
        anchors.fill: parent
        visible: hasFrame
    }
    Avatar {
        visible: !remoteVideo.hasFrame
        anchors.centerIn: parent
        size: 128
        width: 128
        height: 128
        name: stage.title
        avatarId: stage.peer
    }
    Rectangle {
        objectName: "own-tile"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        width: 96
        height: 128
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.12)
        clip: true
        CallVideoFrame {
            id: ownVideo
            objectName: "own-video"
            anchors.fill: parent
            local: true
            visible: hasFrame
        }
        GlyphIcon {
            visible: !ownVideo.hasFrame
            anchors.centerIn: parent
            name: "profile"
            size: 32
            width: 32
            height: 32
            color: "white"
        }
    }
    Column {
        x: 24
        y: 24
        width: stage.width - 160
        spacing: 4
        Text {
            width: parent.width
            text: stage.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "white"
            font.family: Theme.displayFamily
            font.pixelSize: 22
        }
        Text {
            objectName: "call-status"
            width: parent.width
            text: stage.status
            textFormat: Text.PlainText
            color: stage.statusIsError ? Theme.colors.danger : Qt.rgba(1, 1, 1, 0.8)
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
    }
}
