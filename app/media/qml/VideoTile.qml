import QtQuick
import QtQuick.Shapes
import Orvel.Design

// A video in the chat: a round clip or an ordinary tile, with its length; a tap opens the viewer.
Item {
    id: root
    required property var model
    signal open()

    width: model.roundVideo ? 220 : Math.min(320, 360 * 1.6)
    height: model.roundVideo ? 220 : Math.min(360, width / 1.6)

    Rectangle {
        objectName: (root.model.roundVideo ? "circle-" : "video-") + root.model.attachmentId
        anchors.fill: parent
        radius: root.model.roundVideo ? width / 2 : 14
        color: root.model.roundVideo ? Theme.colors.cardSurface : "black"
        Rectangle {
            anchors.centerIn: parent
            width: root.model.roundVideo ? 56 : 52
            height: width
            radius: width / 2
            color: root.model.roundVideo ? Theme.colors.accent : Qt.rgba(1, 1, 1, 0.18)
            Shape {
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: 2
                width: 16
                height: 18
                ShapePath {
                    fillColor: "white"
                    strokeColor: "transparent"
                    startX: 0; startY: 0
                    PathLine { x: 16; y: 9 }
                    PathLine { x: 0; y: 18 }
                    PathLine { x: 0; y: 0 }
                }
            }
        }
        Rectangle {
            x: root.model.roundVideo ? (parent.width - width) / 2 : 8
            y: parent.height - height - (root.model.roundVideo ? 10 : 8)
            width: labelRow.implicitWidth + 12
            height: 22
            radius: 11
            color: Qt.rgba(0, 0, 0, 0.45)
            Row {
                id: labelRow
                anchors.centerIn: parent
                spacing: 4
            Item {
                // The muted mark of a round clip: the speaker crossed out.
                objectName: "video-muted"
                visible: root.model.roundVideo
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter
                GlyphIcon { anchors.fill: parent; name: "vol"; size: 14; color: "white" }
                Rectangle { anchors.centerIn: parent; width: 16; height: 1.5; rotation: -45; color: "white" }
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: root.model.videoLabel
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.bodyFamily
                font.pixelSize: 12
            }
            }
        }
        TapHandler { onTapped: root.open() }
    }
}
