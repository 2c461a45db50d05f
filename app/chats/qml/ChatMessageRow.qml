import QtQuick
import Orvel.Design
import Orvel.Chats

// One row of the message list: the day divider, the unread divider, the attachment, the bubble with
// its author, time and mark, and the translate toggle under foreign incoming texts.
Column {
    id: row
    required property int index
    required property string messageId
    required property string body
    required property string time
    required property bool mine
    required property int tick
    required property bool newDay
    required property string dayHeader
    required property bool unreadDivider
    required property bool lastOfRun
    required property int topGap
    required property string authorName
    required property color authorColor
    required property string authorId
    required property bool hasAttachment
    required property string attachmentName
    required property bool showsBubble
    required property bool foreign
    property var screen
    property real sideSpacing: 14
    property real contentWidth: 300
    readonly property real bubbleMax: Math.min(520, contentWidth * 0.8)

    objectName: "row-" + messageId
    width: contentWidth
    spacing: 0

    Item {
        visible: row.newDay
        width: row.width
        height: visible ? 36 : 0
        Text {
            objectName: "day-divider"
            anchors.centerIn: parent
            text: row.dayHeader
            textFormat: Text.PlainText
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 13
        }
    }
    Rectangle {
        id: away
        objectName: "away-card"
        readonly property var card: row.unreadDivider && row.screen && row.screen.awayCard ? row.screen.awayCard : null
        visible: card !== null
        width: Math.min(row.width, 420)
        height: visible ? awayColumn.implicitHeight + 24 : 0
        radius: 18
        color: Theme.colors.cardSurface
        Column {
            id: awayColumn
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 6
            Text {
                width: parent.width
                text: away.card ? away.card.title : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Repeater {
                model: away.card ? away.card.sections : []
                delegate: Column {
                    required property var modelData
                    width: awayColumn.width
                    Text {
                        width: parent.width
                        text: modelData.heading || ""
                        visible: text !== ""
                        textFormat: Text.PlainText
                        color: Theme.colors.textMuted
                        font.family: Theme.bodyFamily
                        font.pixelSize: 12
                    }
                    Repeater {
                        model: modelData.lines || []
                        delegate: Text {
                            required property var modelData
                            width: awayColumn.width
                            text: modelData.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.colors.textPrimary
                            font.family: Theme.bodyFamily
                            font.pixelSize: 14
                        }
                    }
                }
            }
        }
    }
    Item {
        visible: row.unreadDivider
        width: row.width
        height: visible ? 36 : 0
        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 1; color: Theme.colors.divider }
        Rectangle {
            anchors.centerIn: parent
            width: unreadLabel.implicitWidth + 20
            height: 24
            radius: 12
            color: Theme.colors.pageBackground
            Text {
                id: unreadLabel
                objectName: "unread-divider"
                anchors.centerIn: parent
                text: row.screen ? row.screen.texts.unread : ""
                textFormat: Text.PlainText
                color: Theme.colors.accent
                font.family: Theme.bodyFamily
                font.pixelSize: 13
            }
        }
    }
    Item {
        visible: row.hasAttachment
        width: row.width
        height: visible ? attachment.height + 8 : 0
        Rectangle {
            id: attachment
            objectName: "attachment"
            y: 8
            x: row.mine ? row.width - width : 0
            width: Math.min(row.bubbleMax, attachmentText.implicitWidth + 28)
            height: 48
            radius: 14
            color: row.mine ? Theme.colors.ownBubble : Theme.colors.otherBubble
            Text {
                id: attachmentText
                anchors.centerIn: parent
                width: parent.width - 28
                elide: Text.ElideMiddle
                text: row.attachmentName
                textFormat: Text.PlainText
                color: Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 14
            }
        }
    }
    Item { width: 1; height: row.showsBubble ? row.topGap : 0 }
    SwipeToReply {
        id: swipe
        visible: row.showsBubble
        width: row.width
        height: visible ? bubble.height : 0
        onReplied: if (row.screen) row.screen.startReply(row.index)
        Rectangle {
            id: bubble
            objectName: "bubble"
            x: row.mine ? swipe.width - width : 0
            width: Math.min(row.bubbleMax, Math.max(textItem.implicitWidth, author.implicitWidth, meta.implicitWidth) + 24)
            height: (author.visible ? author.height + 2 : 0) + textItem.height + 16
            radius: 18
            color: row.mine ? Theme.colors.ownBubble : Theme.colors.otherBubble
            Text {
                id: author
                objectName: "author-name"
                visible: row.authorName !== ""
                x: 12
                y: 8
                text: row.authorName
                textFormat: Text.PlainText
                color: row.authorColor
                font.family: Theme.bodyFamily
                font.pixelSize: 13
                font.weight: Font.Medium
            }
            ChatMessageText {
                id: textItem
                x: 12
                y: author.visible ? author.y + author.height + 2 : 8
                width: Math.min(implicitWidth, row.bubbleMax - 24)
                body: row.body
                // Room on the last line for the time and tick, in no-break spaces of the body font.
                trailingRoom: Math.ceil((meta.implicitWidth + 6) / Math.max(1, spaceWidth.advanceWidth))
                linksEnabled: true
            }
            TextMetrics {
                id: spaceWidth
                font: textItem.font
                text: "\u00a0"
            }
            Row {
                id: meta
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 10
                anchors.bottomMargin: 6
                spacing: 4
                Text {
                    objectName: "message-time"
                    text: row.time
                    textFormat: Text.PlainText
                    color: row.mine ? Theme.colors.ownBubbleMeta : Theme.colors.textMuted
                    font.family: Theme.bodyFamily
                    font.pixelSize: 11
                }
                Text {
                    objectName: "message-tick"
                    visible: row.mine
                    text: row.tick === 5 ? "!" : row.tick === 1 ? "◷" : row.tick >= 3 ? "✓✓" : "✓"
                    color: row.tick === 5 ? Theme.colors.danger : row.tick === 4 ? Theme.colors.accent : Theme.colors.ownBubbleMeta
                    font.pixelSize: 11
                    TapHandler { enabled: row.tick === 5; onTapped: if (row.screen) row.screen.retry(row.index) }
                }
            }
        }
    }
    Loader {
        active: row.foreign && !row.mine && row.body !== ""
        visible: active
        width: row.width
        sourceComponent: ChatMessageTranslation {
            objectName: "tr-" + row.messageId
            text: row.body
        }
    }
}
