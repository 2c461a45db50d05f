import QtQuick
import QtQuick.Shapes
import Orvel.Design
import Orvel.Media

// A voice message: play button, waveform to seek on, time, not-heard dot and speed chip.
Item {
    id: root
    property var attachment: ({})
    property bool mine: false
    property string chatId
    property string messageId
    readonly property alias model: voice

    objectName: "voice-" + voice.attachmentId
    implicitWidth: 320
    implicitHeight: bubble.height

    VoiceBubbleModel {
        id: voice
        attachment: root.attachment
        chatId: root.chatId
        messageId: root.messageId
        mine: root.mine
        onNotice: (text) => Kit.showSnack(root, text)
    }

    Rectangle {
        id: bubble
        anchors.right: root.mine ? parent.right : undefined
        anchors.left: root.mine ? undefined : parent.left
        width: Math.min(320, root.width)
        height: 68
        radius: 18
        color: root.mine ? Theme.colors.ownBubble : Theme.colors.otherBubble

        Rectangle {
            id: playButton
            objectName: "voice-play-" + voice.attachmentId
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            radius: 22
            color: Theme.colors.accent
            Accessible.role: Accessible.Button
            Accessible.name: voice.playAccessible
            Spinner {
                visible: voice.loading
                anchors.centerIn: parent
                width: 22
                height: 22
                thickness: 2.5
                color: "white"
            }
            Row {
                visible: !voice.loading && voice.playing
                anchors.centerIn: parent
                spacing: 4
                Rectangle { width: 4; height: 16; radius: 1.5; color: "white" }
                Rectangle { width: 4; height: 16; radius: 1.5; color: "white" }
            }
            Shape {
                visible: !voice.loading && !voice.playing
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: 2
                width: 14
                height: 16
                ShapePath {
                    fillColor: "white"
                    strokeColor: "transparent"
                    startX: 0; startY: 0
                    PathLine { x: 14; y: 8 }
                    PathLine { x: 0; y: 16 }
                    PathLine { x: 0; y: 0 }
                }
            }
            TapHandler { onTapped: voice.play() }
        }

        Column {
            anchors.left: playButton.right
            anchors.leftMargin: 10
            anchors.right: speed.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            VoiceWaveformPainter {
                id: wave
                objectName: "voice-wave-" + voice.attachmentId
                width: parent.width
                height: 30
                levels: voice.bars
                progress: voice.progress
                playedColor: Theme.colors.accent
                baseColor: Qt.rgba(Theme.colors.textSecondary.r, Theme.colors.textSecondary.g,
                                   Theme.colors.textSecondary.b, 0.28)
                TapHandler { onTapped: (point) => voice.seek(point.position.x / wave.width) }
                DragHandler {
                    target: null
                    yAxis.enabled: false
                    onCentroidChanged: if (active) voice.seek(centroid.position.x / wave.width)
                }
            }
            Row {
                spacing: 6
                Text {
                    objectName: "voice-time-" + voice.attachmentId
                    text: voice.timeText
                    textFormat: Text.PlainText
                    color: Theme.colors.textMuted
                    font.family: Theme.bodyFamily
                    font.pixelSize: 12
                }
                Rectangle {
                    objectName: "voice-unheard-" + voice.attachmentId
                    visible: voice.unheard
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: Theme.colors.accent
                }
            }
        }

        Rectangle {
            id: speed
            objectName: "voice-speed-" + voice.attachmentId
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: speedText.implicitWidth + 14
            height: 24
            radius: 12
            color: Theme.colors.accentTint
            Accessible.role: Accessible.Button
            Accessible.name: voice.speedAccessible
            Text {
                id: speedText
                anchors.centerIn: parent
                text: voice.speedLabel
                textFormat: Text.PlainText
                color: Theme.colors.accent
                font.family: Theme.bodyFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            TapHandler { onTapped: voice.cycleSpeed() }
        }
    }
}
