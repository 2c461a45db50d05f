import QtQuick
import Orvel.Core
import Orvel.Design
import Orvel.Chats

// One conversation, pushed as "/chat/<id>" or embedded as the right pane of the wide layout: the
// header, the messages, and the pending files with the composer, or the blocked bar.
SnackHost {
    id: screen
    objectName: "chat-screen"
    property var screenArguments: ({})
    property string screenName
    readonly property alias model: chat
    readonly property bool blocked: blockedState.blocked

    ChatScreenModel {
        id: chat
        view: screen
        chatId: screen.screenArguments.chatId || ""
        embedded: screen.screenArguments.embedded === true
        onFocusComposer: composer.field.forceActiveFocus()
    }
    BlockedBannerModel {
        id: blockedState
        peerId: chat.canBlock ? chat.peerId : ""
    }

    // Opening a chat puts the keyboard in its composer.
    Component.onCompleted: composer.field.forceActiveFocus()

    Rectangle { anchors.fill: parent; color: Theme.colors.pageBackground }

    ChatScreenHeader {
        id: header
        width: parent.width
        screen: chat
        blocked: blockedState.blocked
        onBlockTapped: blockedState.blocked ? blockedState.unblock(screen) : blockedState.block(screen, chat.title)
    }

    // The group's running call, as the calls area shows it; nothing without that area.
    Loader {
        id: groupCallBar
        anchors.top: header.bottom
        width: parent.width
        height: item ? item.height : 0
        active: chat.groupKind && Slots.has("GroupCallBar")
        sourceComponent: active ? Slots.component("GroupCallBar") : null
        onLoaded: {
            item.width = Qt.binding(() => groupCallBar.width)
            item.groupId = Qt.binding(() => chat.chatId)
            item.groupTitle = Qt.binding(() => chat.title)
        }
    }

    Item {
        id: body
        anchors.top: groupCallBar.bottom
        anchors.bottom: bottom.top
        width: parent.width
        Text {
            objectName: "chat-empty"
            visible: chat.bodyState === "empty"
            anchors.centerIn: parent
            text: chat.texts.writeFirst
            textFormat: Text.PlainText
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 15
        }
        Text {
            objectName: "chat-failed"
            visible: chat.bodyState === "failed"
            anchors.centerIn: parent
            text: chat.texts.openFailed
            textFormat: Text.PlainText
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 15
        }
        ChatMessageList {
            id: messages
            visible: chat.bodyState === "list"
            anchors.fill: parent
            screen: chat
            wide: chat.embedded
            onMenuRequested: (row, item, x, y) => {
                messageMenu.row = row
                messageMenu.openAt(item, x, y, chat.messageMenu(row))
            }
        }
    }

    Column {
        id: bottom
        anchors.bottom: parent.bottom
        width: parent.width
        BlockedBanner {
            visible: blockedState.blocked
            width: parent.width
            peerId: blockedState.blocked ? chat.peerId : ""
        }
        ChatComposerFilesPanel {
            visible: !blockedState.blocked && model.visible
            width: parent.width
            chatId: chat.chatId
        }
        ChatComposer {
            id: composer
            visible: !blockedState.blocked
            width: parent.width
            model: chat.composer
            scrollList: messages
            topBar: chat.replying ? replyBar : null
            onEmojiRequested: chat.emoji()
        }
    }

    PointerMenu {
        id: messageMenu
        property int row: -1
        onChosen: (key) => chat.runMessageMenu(row, key)
    }

    Component {
        id: replyBar
        ChatComposerReplyBar {
            label: chat.texts.reply
            body: chat.replyBody
            cancelLabel: chat.texts.cancelReply
            onCancel: chat.cancelReply()
        }
    }
}
