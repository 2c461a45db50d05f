import QtQuick
import Orvel.Design
import Orvel.Calls

// The video layout of an active call. A group call with two or more remote participants shows a
// grid of tiles, one per participant: their camera, or their avatar and name without one. Otherwise
// the first remote camera covers the whole view (the title's avatar while there is none). The local
// camera's preview sits in the corner while it is published; the title and the status stand at the
// bottom, above the controls the screen draws over the last `controlsHeight` pixels.
Rectangle {
    id: view
    property string title
    property string peer
    property string status
    property bool statusIsError: false
    property bool grid: false
    property CallVideoTiles tiles
    property real controlsHeight: 0
    // How much of the bottom the title, the status and the controls take.
    readonly property real captionHeight: caption.height + controlsHeight + 8
    color: "#101418"

    CallVideoFrame {
        id: remoteVideo
        objectName: "remote-video"
        anchors.fill: parent
        visible: !view.grid && hasFrame
    }
    Avatar {
        objectName: "title-avatar"
        visible: !view.grid && !remoteVideo.hasFrame
        anchors.centerIn: parent
        size: 128
        width: 128
        height: 128
        name: view.title
        avatarId: view.peer
    }

    Flickable {
        id: gridArea
        objectName: "video-grid"
        visible: view.grid
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.bottom: caption.top
        anchors.margins: 16
        anchors.rightMargin: own.visible ? own.width + 32 : 16
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, tileGrid.height)
        boundsBehavior: Flickable.StopAtBounds
        interactive: tileGrid.height > height

        Binding {
            target: view.tiles
            when: view.tiles !== null
            property: "areaWidth"
            value: gridArea.width
        }
        Binding {
            target: view.tiles
            when: view.tiles !== null
            property: "areaHeight"
            value: gridArea.height
        }

        Grid {
            id: tileGrid
            x: Math.max(0, (gridArea.width - width) / 2)
            y: Math.max(0, (gridArea.height - height) / 2)
            columns: view.tiles ? Math.max(1, view.tiles.columns) : 1
            spacing: view.tiles ? view.tiles.spacing : 0

            Repeater {
                model: view.grid ? view.tiles : null
                delegate: Rectangle {
                    id: tile
                    required property string identity
                    required property string name
                    required property bool cameraOn
                    objectName: "video-tile:" + identity
                    width: view.tiles.tileWidth
                    height: view.tiles.tileHeight
                    radius: 12
                    color: Qt.rgba(1, 1, 1, 0.08)
                    clip: true

                    CallVideoFrame {
                        id: frame
                        objectName: "tile-video"
                        anchors.fill: parent
                        identity: tile.identity
                        visible: tile.cameraOn && hasFrame
                    }
                    Column {
                        visible: !frame.visible
                        anchors.centerIn: parent
                        width: parent.width - 24
                        spacing: 8
                        Avatar {
                            objectName: "tile-avatar"
                            anchors.horizontalCenter: parent.horizontalCenter
                            size: Math.min(96, tile.height * 0.45)
                            width: size
                            height: size
                            name: tile.name
                            avatarId: tile.identity
                        }
                        Text {
                            objectName: "tile-name"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: tile.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: "white"
                            font.family: Theme.bodyFamily
                            font.pixelSize: 15
                        }
                    }
                    Rectangle {
                        visible: frame.visible
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        anchors.margins: 8
                        width: Math.min(label.implicitWidth + 16, tile.width - 16)
                        height: label.implicitHeight + 8
                        radius: height / 2
                        color: Qt.rgba(0, 0, 0, 0.45)
                        Text {
                            id: label
                            objectName: "tile-label"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            anchors.centerIn: parent
                            width: parent.width - 16
                            text: tile.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: "white"
                            font.family: Theme.bodyFamily
                            font.pixelSize: 13
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: own
        objectName: "own-tile"
        visible: ownVideo.hasFrame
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
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: view.captionHeight + 24
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.6) }
        }
    }
    Column {
        id: caption
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: view.controlsHeight + 8
        spacing: 4
        Text {
            objectName: "call-title"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: view.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "white"
            font.family: Theme.displayFamily
            font.pixelSize: 22
        }
        Text {
            objectName: "call-status"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: view.status
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: view.statusIsError ? Theme.colors.danger : Qt.rgba(1, 1, 1, 0.8)
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
    }
}
