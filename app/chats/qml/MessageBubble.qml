import QtQuick
import Orvel.Design
import Orvel.Chats

// One message's bubble: the author line of a group chat, the linkified text with room kept on its
// last line for the time and the delivery mark, the tail on the last bubble of a run and the retry
// button of a failed own message. `width` is the row's available width.
Item {
    id: root
    property string text
    property string timeLabel
    property bool own: false
    property int tick: BubbleTick.None
    property bool tail: false
    property var retryAction  // function(), optional
    property string authorName
    property var authorColor  // optional colour
    property Component authorAvatar  // optional
    property var entityAction  // function(entity), handed to the message text; none: no entities
    property bool fraudWarning: false  // a fraud card stands under the message
    // Off for a bubble that another bubble of the same message follows with the meta.
    property bool showsMeta: true

    readonly property bool withAvatar: !own && authorAvatar !== null
    readonly property bool showsAuthor: !own && authorName !== ""
    readonly property bool showsRetry: showsMeta && tick === BubbleTick.Failed && typeof retryAction === "function"
    readonly property real maxBubbleWidth: Bubbles.maxWidth(width, own, withAvatar)
    readonly property real maxTextWidth: Math.max(0, maxBubbleWidth - Bubbles.paddingLeft - Bubbles.paddingRight)
    // Before the row has a width the text stays on one line, so the row's height changes no more
    // than it must once it is laid out.
    readonly property bool laidOut: maxTextWidth > 0
    readonly property real metaWidth: showsMeta ? Bubbles.metaWidth(timeText.implicitWidth, tick) : 0
    // Where the text's last line ends (the text is laid out left to right).
    readonly property real lastLineWidth: body.length > 0 ? body.lastLineEnd : 0
    readonly property real bodyLineHeight: 17 * 1.36
    // The meta row shares the last line when it fits there, else it takes a line of its own.
    readonly property bool metaOnLastLine: !laidOut || lastLineWidth + metaWidth <= maxTextWidth
    readonly property real metaBoxRight: metaOnLastLine ? lastLineWidth + metaWidth : metaWidth
    readonly property color metaColor: own ? Theme.colors.ownBubbleMeta : Theme.colors.textMuted
    readonly property color bubbleColor: own ? Theme.colors.ownBubble : Theme.colors.otherBubble

    implicitHeight: bubble.height + (retry.item ? retry.height : 0)
    Accessible.role: Accessible.StaticText
    Accessible.name: Bubbles.accessibleLabel(own, authorName, timeLabel, tick)

    // Parts that only some bubbles show (avatar, author, retry) are made only for those.
    Loader {
        anchors.bottom: bubble.bottom
        active: root.withAvatar && root.tail
        sourceComponent: root.authorAvatar
    }

    BubbleBackground {
        id: bubble
        objectName: "bubble"
        readonly property real authorHeight: author.item ? author.item.height + 1 : 0
        readonly property real contentWidth: Math.max(author.item ? author.item.width : 0,
                                                      body.width, Math.min(root.metaBoxRight, root.maxTextWidth))
        readonly property real contentHeight: authorHeight + body.height
                                              + (root.metaOnLastLine || !root.showsMeta ? 0 : root.bodyLineHeight)
        width: contentWidth + Bubbles.paddingLeft + Bubbles.paddingRight
        height: contentHeight + Bubbles.paddingTop + Bubbles.paddingBottom
        x: root.own ? root.width - width : (root.withAvatar ? Bubbles.avatarSlot + Bubbles.avatarGap : 0)
        color: root.bubbleColor
        own: root.own
        tail: root.tail

        Loader {
            id: author
            active: root.showsAuthor
            x: Bubbles.paddingLeft
            y: Bubbles.paddingTop
            sourceComponent: Text {
                objectName: "author-name"
                width: Math.min(implicitWidth, root.maxTextWidth)
                text: root.authorName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.authorColor !== undefined && root.authorColor !== null ? root.authorColor : Theme.colors.accent
                font.family: Theme.bodyFamily
                font.pixelSize: 14  // 13.5: Qt sizes text in whole pixels
                font.weight: Font.DemiBold
            }
        }
        // A sideways drag that starts on the text (its links and selection take presses) goes to
        // the swipeable around the bubble: reply, the pager or swipe back.
        DragWrapper {
            objectName: "message-text-drag"
            x: Bubbles.paddingLeft
            y: Bubbles.paddingTop + bubble.authorHeight
            width: body.width
            height: body.height
            onDraggingChanged: if (dragging) body.deselect()
            ChatMessageText {
                id: body
                room: root.laidOut ? root.maxTextWidth : 0
                body: root.text
                linksEnabled: typeof root.entityAction === "function"
                fraudWarning: root.fraudWarning
                font.pixelSize: 17
                onEntityTapped: (entity) => { if (typeof root.entityAction === "function") root.entityAction(entity) }
                lineHeight: root.bodyLineHeight
            }
        }
        Row {
            id: meta
            objectName: "bubble-meta"
            visible: root.showsMeta
            anchors.right: parent.right
            anchors.rightMargin: Bubbles.paddingRight
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Bubbles.paddingBottom + 2
            spacing: 3
            Text {
                id: timeText
                objectName: "message-time"
                anchors.bottom: parent.bottom
                text: root.timeLabel
                textFormat: Text.PlainText
                color: root.metaColor
                font.family: Theme.bodyFamily
                font.pixelSize: 12
                lineHeightMode: Text.FixedHeight
                lineHeight: 12
            }
            DeliveryMark {
                objectName: "message-tick"
                visible: root.tick !== BubbleTick.None
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 1
                width: implicitWidth
                height: implicitHeight
                tick: root.tick
                color: root.metaColor
            }
        }
    }

    BubbleTail {
        objectName: "bubble-tail"
        visible: root.tail
        width: 10
        height: 15
        x: root.own ? bubble.x + bubble.width + Bubbles.tailOverhang - width : bubble.x - Bubbles.tailOverhang
        y: bubble.y + bubble.height - height
        color: root.bubbleColor
        mirrored: root.own
    }

    Loader {
        id: retry
        active: root.showsRetry
        anchors.top: bubble.bottom
        x: root.own ? bubble.x + bubble.width - width : bubble.x
        sourceComponent: Item {
            objectName: "bubble-retry"
            width: Math.max(44, retryText.implicitWidth)
            height: Math.max(36, retryText.implicitHeight)
            Accessible.role: Accessible.Button
            Accessible.name: retryText.text
            Text {
                id: retryText
                anchors.centerIn: parent
                text: Bubbles.retryLabel()
                textFormat: Text.PlainText
                color: Theme.colors.danger
                font.family: Theme.bodyFamily
                font.pixelSize: 14
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.retryAction()
            }
        }
    }
}
