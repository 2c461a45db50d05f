import QtQuick
import Orvel.Design
import Orvel.Chats

// The chat list's card of chats waiting for the user's answer: the count, up to three avatars, the
// summary and "Open". The whole card is one tap target.
Rectangle {
    id: card
    objectName: "awaiting-reply"
    property int count: 0
    property var avatars: []  // [{ name, id }]
    property string summary
    property var tapAction  // function()

    readonly property int shownAvatars: Math.min(3, avatars.length)

    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: Theme.colors.cardSurface
    Accessible.role: Accessible.Button
    Accessible.name: heading.text + " " + count

    MouseArea {
        anchors.fill: parent
        onClicked: if (typeof card.tapAction === "function") card.tapAction()
    }

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(heading.implicitHeight, countText.implicitHeight)
            Text {
                id: heading
                anchors.left: parent.left
                anchors.right: countText.left
                anchors.baseline: countText.baseline
                text: ChatTiles.awaitingTitle()
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.colors.textPrimary
                font.family: Theme.text.headlineSmall.family
                font.pixelSize: 19
                font.weight: Font.Normal
            }
            Text {
                id: countText
                objectName: "awaiting-count"
                anchors.right: parent.right
                text: String(card.count)
                textFormat: Text.PlainText
                color: Theme.colors.accent
                font.family: Theme.bodyFamily
                font.pixelSize: 34
                font.weight: Font.Light
                lineHeightMode: Text.FixedHeight
                lineHeight: 34
            }
        }
        Row {
            width: parent.width
            spacing: 12
            Item {
                id: stack
                objectName: "awaiting-avatars"
                width: card.shownAvatars > 0 ? 28 + 21 * (card.shownAvatars - 1) : 0
                height: 28
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: card.shownAvatars
                    delegate: Rectangle {
                        required property int index
                        objectName: "awaiting-avatar"
                        x: 21 * index
                        width: 28
                        height: 28
                        radius: 14
                        color: card.color
                        Avatar {
                            anchors.centerIn: parent
                            size: 26
                            width: 26
                            height: 26
                            name: card.avatars[parent.index].name
                            avatarId: card.avatars[parent.index].id
                        }
                    }
                }
            }
            Text {
                objectName: "awaiting-summary"
                width: parent.width - stack.width - openText.implicitWidth - 24
                anchors.verticalCenter: parent.verticalCenter
                text: card.summary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                color: Theme.colors.textMuted
                font.family: Theme.bodyFamily
                font.pixelSize: 13
                lineHeightMode: Text.FixedHeight
                lineHeight: 13 * 1.35
            }
            Text {
                id: openText
                anchors.verticalCenter: parent.verticalCenter
                text: ChatTiles.openLabel()
                textFormat: Text.PlainText
                color: Theme.colors.accent
                font.family: Theme.bodyFamily
                font.pixelSize: 15
                font.weight: Font.Medium
            }
        }
    }
}
