import QtQuick
import Orvel.Core
import Orvel.Design
import Orvel.Chats

// One row of the message list: the day divider, the unread divider, the attachment, the message
// bubble with its author, avatar, time, mark and retry (swiped to reply), the translate toggle
// under foreign incoming texts and the scam warning under incoming texts.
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
    required property string avatarName
    required property bool firstOfRun
    required property bool hasAttachment
    required property string attachmentName
    required property var attachment
    required property bool showsBubble
    required property bool foreign
    required property bool scamCheck
    required property bool firstMessage
    required property bool inContacts
    required property bool verifiedSender
    required property string senderName
    property var screen
    property real sideSpacing: 14
    // A right-click on the message: its menu at (x, y) of `item`.
    signal menuRequested(Item item, real x, real y)
    property real contentWidth: 300
    // Every bubble of the row offers the retry; it shows only under a failed own message.
    readonly property var retryAction: function() { if (row.screen) row.screen.retry(row.index) }
    // Entities are tappable here; the message text runs their actions (sheet, open, copy) itself.
    readonly property var entityAction: function(entity) {}

    objectName: "row-" + messageId
    width: contentWidth
    spacing: 0

    // The parts only some rows show are made for those rows alone, so the rest carry no hidden items.
    Loader {
        active: row.newDay
        width: row.width
        sourceComponent: Text {
            objectName: "day-divider"
            height: 36
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: row.dayHeader
            textFormat: Text.PlainText
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 13
        }
    }
    Loader {
        active: row.unreadDivider && !!row.screen && !!row.screen.awayCard
        width: Math.min(row.width, 420)
        sourceComponent: AssistantCardView {
            id: away
            objectName: "away-card"
            readonly property var model: row.screen && row.screen.awayCard ? row.screen.awayCard : null
            card: model ? model.cardData : ({})
            now: model ? model.time : new Date()
            linkEnabled: false
            onActionTapped: (actionId) => { if (away.model) away.model.activate(actionId) }
        }
    }
    Loader {
        active: row.unreadDivider
        width: row.width
        sourceComponent: Item {
            height: 36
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
    }
    // The attachment as the media area shows it; without that area, its name in the bubble's shape,
    // carrying the time and mark itself when no caption follows. It cannot be swiped to reply.
    Item { width: 1; height: row.hasAttachment ? (row.firstOfRun ? 8 : 2) : 0 }
    Loader {
        id: attachmentView
        active: row.hasAttachment && Slots.has("MessageAttachmentView")
        visible: active
        width: row.width
        sourceComponent: active ? Slots.component("MessageAttachmentView") : null
        onLoaded: {
            item.width = Qt.binding(() => attachmentView.width)
            item.attachment = Qt.binding(() => row.attachment)
            item.mine = Qt.binding(() => row.mine)
            item.chatId = Qt.binding(() => row.screen && row.screen.chatId !== undefined ? row.screen.chatId : "")
            item.messageId = Qt.binding(() => row.messageId)
            item.authorId = Qt.binding(() => row.authorId)
        }
    }
    Loader {
        active: row.hasAttachment && !attachmentView.active
        width: row.width
        sourceComponent: MessageBubble {
            objectName: "attachment"
            text: row.attachmentName
            timeLabel: row.time
            own: row.mine
            tick: row.tick
            tail: row.lastOfRun && !row.showsBubble
            showsMeta: !row.showsBubble
            retryAction: row.retryAction
            authorName: row.authorName
            authorColor: row.authorColor
            authorAvatar: row.avatarName !== "" ? authorFace : null
        }
    }
    Item { width: 1; height: row.showsBubble ? row.topGap : 0 }
    SwipeToReply {
        id: swipe
        visible: row.showsBubble
        width: row.width
        height: visible ? bubble.implicitHeight : 0
        onReplied: if (row.screen) row.screen.startReply(row.index)
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: (eventPoint) => row.menuRequested(swipe, eventPoint.position.x, eventPoint.position.y)
        }
        MessageBubble {
            id: bubble
            width: swipe.width
            text: row.body
            timeLabel: row.time
            own: row.mine
            tick: row.tick
            tail: row.lastOfRun
            retryAction: row.retryAction
            // The author stands on the first part of the message: its attachment when it has one.
            authorName: row.hasAttachment ? "" : row.authorName
            authorColor: row.authorColor
            authorAvatar: row.avatarName !== "" ? authorFace : null
            entityAction: row.entityAction
            // A red link under a fraud card asks before it opens.
            fraudWarning: scamWarning.item !== null && scamWarning.item.fraud
        }
    }
    Component {
        id: authorFace
        Avatar {
            objectName: "author-avatar"
            size: 32
            name: row.avatarName
            avatarId: row.authorId
        }
    }
    Loader {
        id: scamWarning
        active: row.scamCheck
        visible: active
        x: row.avatarName !== "" ? 44 : 0
        width: Math.min(row.width - x, 420)
        sourceComponent: ScamWarning {
            messageId: row.messageId
            chatId: row.screen ? row.screen.chatId : ""
            authorId: row.authorId
            senderName: row.senderName
            text: row.body
            firstMessage: row.firstMessage
            group: row.screen ? row.screen.groupKind : false
            inContacts: row.inContacts
            verifiedBusiness: row.verifiedSender
        }
    }
    Loader {
        active: row.foreign
        visible: active
        // Under the bubble, clear of the avatar column.
        x: row.avatarName !== "" ? 44 : 0
        width: row.width - x
        sourceComponent: ChatMessageTranslation {
            objectName: "tr-" + row.messageId
            text: row.body
        }
    }
}
