import QtQuick
import Orvel.Design
import Orvel.Chats

// The right pane of the wide home while no chat is selected.
Rectangle {
    objectName: "no-chat-selected"
    color: Theme.colors.pageBackground
    Column {
        anchors.centerIn: parent
        spacing: 16
        SwanMascot {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 96
            width: 96
            height: 96
            mode: SwanMode.Still
            color: Theme.scene.swanColor
            opacity: 0.35
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: ChatTiles.selectChatHint()
            textFormat: Text.PlainText
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 16
        }
    }
}
