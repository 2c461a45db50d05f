import QtQuick
import Orvel.Design
import Orvel.Chats
import Orvel.Calls

// The call page (route "/call/:peer"): the answer row while a call rings, the in-call controls
// afterwards, the video layout once a video call is active, and the receptionist's conversation on
// the caller's side.
Rectangle {
    id: screen
    objectName: "callScreen"
    property string screenName
    property var screenArguments: ({})
    readonly property alias model: call
    color: call.videoLayout ? "#101418" : Theme.colors.pageBackground

    CallScreenModel {
        id: call
        arguments: screen.screenArguments
        windowWidth: screen.Window.width > 0 ? screen.Window.width : screen.width
        onParticipantsReady: (sheet) => Kit.showSheet(screen, participantsSheet, {
            showHandle: true, backgroundColor: "pageBackground", properties: { sheet: sheet, model: call } })
    }
    Component {
        id: participantsSheet
        GroupParticipantsSheet {}
    }

    CallVideoView {
        id: videoView
        anchors.fill: parent
        visible: call.videoLayout
        title: call.title
        peer: call.peer
        status: call.status
        statusIsError: call.statusIsError
        grid: call.videoGrid
        tiles: call.tiles
        controlsHeight: controls.height + controls.anchors.bottomMargin
    }

    Flickable {
        id: audio
        visible: !call.videoLayout
        anchors.fill: parent
        anchors.bottomMargin: controls.height + 32
        contentHeight: column.height + 48
        clip: true

        Column {
            id: column
            y: 32
            width: Math.min(440, audio.width - 32)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 14

            Text {
                objectName: "call-header"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: call.headerLabel
                textFormat: Text.PlainText
                color: Theme.colors.textMuted
                font.family: Theme.bodyFamily
                font.pixelSize: 12
                font.letterSpacing: 1.2
            }
            Avatar {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 128
                width: 128
                height: 128
                square: call.group
                name: call.title
                avatarId: call.peer
            }
            Text {
                objectName: "call-title"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: call.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textPrimary
                font.family: Theme.displayFamily
                font.pixelSize: 28
            }
            Text {
                objectName: "call-status"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: call.status
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: call.statusIsError ? Theme.colors.danger : Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
            Loader {
                width: parent.width
                active: call.showReplyPanel
                visible: active
                sourceComponent: SecretaryReplyPanel { width: column.width }
            }
            CallParticipantsLine {
                objectName: "call-members"
                visible: call.memberNames.length > 0
                width: parent.width
                names: call.memberNames
            }
            SwanNoteCard {
                objectName: "before-call"
                visible: call.showBeforeCall
                width: parent.width
                title: call.texts.beforeCall
                Text {
                    width: parent.width
                    text: call.texts.beforeCallNote
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.colors.textSecondary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 14
                }
            }
        }
    }

    Text {
        objectName: "call-notice"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        visible: call.notice.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: call.videoLayout ? videoView.captionHeight + 8 : controls.height + controls.anchors.bottomMargin + 16
        text: call.notice
        textFormat: Text.PlainText
        color: call.videoLayout ? "white" : Theme.colors.textPrimary
        font.family: Theme.bodyFamily
        font.pixelSize: 14
    }

    Item {
        id: controls
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        width: parent.width
        height: 96

        Row {
            visible: call.answering
            anchors.centerIn: parent
            spacing: 28
            CallControlButton {
                objectName: "decline"
                icon: "phone"
                label: call.texts.decline
                endStyle: true
                onPressed: call.decline()
            }
            CallControlButton {
                objectName: "to-secretary"
                visible: call.showToSecretary
                icon: "swan"
                label: call.texts.toSecretary
                onPressed: call.toSecretary()
            }
            CallControlButton {
                objectName: "accept"
                icon: call.video ? "video" : "phone"
                label: call.texts.accept
                onPressed: call.accept()
            }
        }
        Row {
            visible: !call.answering
            anchors.centerIn: parent
            spacing: 18
            Repeater {
                model: call.controls
                CallControlButton {
                    objectName: modelData.key
                    icon: modelData.icon
                    label: modelData.label
                    on: modelData.on
                    endStyle: modelData.end
                    dark: call.videoLayout
                    onPressed: call.press(modelData.key)
                }
            }
        }
    }
}
