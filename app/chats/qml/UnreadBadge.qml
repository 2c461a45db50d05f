import QtQuick
import Orvel.Design
import Orvel.Chats

// The unread counter of a chat row: digits up to 999, else "999+", with no background.
Item {
    id: badge
    property real count: 0
    property bool muted: false

    implicitWidth: Math.max(22, label.implicitWidth)
    implicitHeight: Math.max(22, label.implicitHeight)

    Text {
        id: label
        objectName: "unread-text"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: ChatTiles.unreadText(badge.count)
        textFormat: Text.PlainText
        color: badge.muted ? Theme.colors.textMuted : Theme.colors.accent
        font.family: Theme.bodyFamily
        font.pixelSize: 15
        font.weight: Font.Medium
        lineHeightMode: Text.FixedHeight
        lineHeight: 15
    }
}
