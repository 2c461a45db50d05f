import QtQuick
import Orvel.Design

// One post of the feed: author and time, the text, its photos in a pager, the like and comment
// counts, and for the user's own post the menu with "delete". Its actions belong to the post it was
// drawn for.
Rectangle {
    id: card
    property var post: ({})
    property string deleteLabel
    property string commentsLabel
    signal like()
    signal comments()
    // The own post's menu button was pressed at (x, y) of `item`.
    signal menuRequested(Item item, real x, real y)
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
            Item {
                id: menuButton
                objectName: "post-menu-" + (card.post.postId || "")
                visible: card.post.own === true
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                Accessible.role: Accessible.Button
                Accessible.name: card.deleteLabel
                GlyphIcon {
                    anchors.centerIn: parent
                    name: "more2"
                    size: 22
                    width: 22
                    height: 22
                    color: Theme.colors.textMuted
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: (mouse) => card.menuRequested(menuButton, mouse.x, mouse.y)
                }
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
        ListView {
            id: pager
            objectName: "post-photos"
            visible: (card.post.media || []).length > 0
            width: parent.width
            height: visible ? 280 : 0
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: 250
            clip: true
            model: card.post.media || []
            delegate: FeedPhoto {
                required property string modelData
                required property int index
                objectName: "post-photo-" + index
                width: pager.width
                height: pager.height
                fileId: modelData
            }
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
                        color: card.post.liked ? Theme.colors.accent : Theme.colors.textMuted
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
            Item {
                objectName: "comments-" + (card.post.postId || "")
                width: commentRow.implicitWidth
                height: 32
                Accessible.role: Accessible.Button
                Accessible.name: card.commentsLabel
                Row {
                    id: commentRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    GlyphIcon {
                        name: "comment"
                        size: 18
                        width: 18
                        height: 18
                        color: Theme.colors.textMuted
                    }
                    Text {
                        objectName: "comment-count"
                        textFormat: Text.PlainText
                        text: String(card.post.comments)
                        color: Theme.colors.textMuted
                        font.family: Theme.bodyFamily
                        font.pixelSize: 15
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: card.comments()
                }
            }
        }
    }
}
