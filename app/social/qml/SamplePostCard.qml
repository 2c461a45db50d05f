import QtQuick
import Orvel.Design

// One sample post: its picture, author, text, action and like control.
Rectangle {
    id: card
    property var post: ({})
    signal like()
    signal action()
    height: column.implicitHeight + 12
    radius: 22
    color: Theme.colors.cardSurface
    clip: true

    Column {
        id: column
        width: parent.width
        spacing: 10
        Rectangle {
            id: picture
            readonly property var colors: Kit.avatarGradient(card.post.handle || "")
            width: parent.width
            height: width * 3 / 4
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.alpha(picture.colors[0], 0.55) }
                GradientStop { position: 1; color: Qt.alpha(picture.colors[1], 0.9) }
            }
            GlyphIcon {
                anchors.centerIn: parent
                name: card.post.glyph || "heart"
                size: 64
                width: 64
                height: 64
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }
        Row {
            x: 16
            spacing: 10
            Avatar { name: card.post.author || ""; avatarId: card.post.handle || ""; size: 36 }
            Column {
                Row {
                    spacing: 5
                    Text {
                        textFormat: Text.PlainText
                        text: card.post.author || ""
                        color: Theme.colors.textPrimary
                        font.family: Theme.bodyFamily
                        font.pixelSize: 16
                        font.weight: Font.Medium
                    }
                    VerifiedBadge { visible: card.post.business === true; business: true; size: 16 }
                }
                Text {
                    textFormat: Text.PlainText
                    text: card.post.time || ""
                    color: Theme.colors.textSecondary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 13
                }
            }
        }
        Text {
            x: 16
            width: parent.width - 32
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            lineHeight: 1.42
            text: card.post.text || ""
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 16
        }
        Row {
            x: 16
            spacing: 22
            LinkButton {
                objectName: "sample-action"
                label: card.post.action || ""
                action: () => card.action()
            }
            Item {
                objectName: "sample-like"
                width: likeRow.implicitWidth
                height: 32
                Accessible.role: Accessible.Button
                Accessible.name: card.post.likeLabel || ""
                Row {
                    id: likeRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    GlyphIcon {
                        name: "heart"
                        size: 18
                        width: 18
                        height: 18
                        color: card.post.liked ? Theme.colors.accent : Theme.colors.textMuted
                    }
                    Text {
                        objectName: "sample-like-count"
                        textFormat: Text.PlainText
                        text: String(card.post.likes)
                        color: Theme.colors.textPrimary
                        font.family: Theme.bodyFamily
                        font.pixelSize: 16
                        font.weight: Font.Medium
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: card.like()
                }
            }
        }
    }
}
