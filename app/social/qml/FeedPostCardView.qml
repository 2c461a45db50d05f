import QtQuick
import Orvel.Design

// One post of the feed: author and time, the text, the like and comment counts, and for the user's
// own post the delete menu. Its actions belong to the post it was drawn for.
Rectangle {
    id: card
    property var post: ({})
    property string deleteLabel
    property string commentsLabel
    signal like()
    signal deleteRequested()
    height: column.implicitHeight + 24
    radius: 22
    color: Theme.colors.cardSurface
    clip: true

    Column {
        id: column
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 10
        Item {
            width: parent.width
            height: 40
            Row {
                spacing: 10
                Avatar { name: card.post.author || ""; avatarId: card.post.authorId || ""; size: 36 }
                Column {
                    Text {
                        objectName: "post-author"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        text: card.post.author || ""
                        color: Theme.colors.textPrimary
                        font.family: Theme.bodyFamily
                        font.pixelSize: 16
                        font.weight: Font.Medium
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
            LinkButton {
                objectName: "delete-" + (card.post.postId || "")
                visible: card.post.own === true
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                secondary: true
                label: card.deleteLabel
                action: () => card.deleteRequested()
            }
        }
        Text {
            objectName: "post-text"
            visible: (card.post.text || "") !== ""
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            lineHeight: 1.42
            text: card.post.text || ""
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 16
        }
        Row {
            spacing: 18
            Item {
                objectName: "like-" + (card.post.postId || "")
                width: likeRow.implicitWidth
                height: 32
                Accessible.role: Accessible.Button
                Row {
                    id: likeRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    GlyphIcon {
                        name: "heart"
                        size: 18
                        width: 18
                        height: 18
                        colour: card.post.liked ? Theme.colors.accent : Theme.colors.textMuted
                    }
                    Text {
                        objectName: "like-count"
                        textFormat: Text.PlainText
                        text: String(card.post.likes)
                        color: Theme.colors.textMuted
                        font.family: Theme.bodyFamily
                        font.pixelSize: 15
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: card.like()
                }
            }
            Text {
                objectName: "comments-" + (card.post.postId || "")
                height: 32
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                text: card.commentsLabel + ": " + String(card.post.comments)
                color: Theme.colors.textMuted
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
        }
    }
}
