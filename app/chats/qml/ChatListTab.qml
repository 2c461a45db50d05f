import QtQuick
import Orvel.Design
import Orvel.Chats

// The chats tab (route "/chats"): header, folders, the awaiting-reply card, the chat rows, the
// find-someone card and the collapsible archive, in one list that can always be pulled to refresh.
Item {
    id: tab
    objectName: "chatListTab"
    property string screenName
    property var screenArguments: ({})
    readonly property alias model: chats
    readonly property alias listView: list

    ChatListModel {
        id: chats
        wide: { void tab.width; void tab.Window.width; return Kit.isWideLayout(tab) }
        screenWidth: tab.Window.window ? tab.Window.width : tab.width
    }
    SwipeGroup { id: openRow }
    // The narrow layout's header is taller: a switch of layout starts the list at its top bar.
    readonly property bool wideLayout: chats.wide
    onWideLayoutChanged: list.positionViewAtBeginning()

    // Up and Down move through the chat rows, Enter opens the row's chat.
    function stepRow(step) {
        const next = chats.stepChatRow(list.currentIndex, step)
        list.forceActiveFocus()
        if (next < 0) return
        list.currentIndex = next
        list.positionViewAtIndex(next, ListView.Contain)
    }
    function openCurrent() {
        const id = chats.chatIdAt(list.currentIndex)
        if (id !== "") chats.openChat(id)
    }

    // The long-press sheet of a row.
    function openMenu(chatId) {
        Kit.showSheet(tab, menuSheet, { properties: { chatId: chatId } })
    }
    // The same rows as a menu at the pointer, for a right-click.
    // With every swipe tile too: a mouse user never finds the drag.
    function openMenuAt(chatId, item, x, y, archived) {
        pointerMenu.chatId = chatId
        pointerMenu.openAt(item, x, y, chats.pointerMenuRows(chatId, archived === true))
    }
    PointerMenu {
        id: pointerMenu
        property string chatId
        onChosen: (key) => {
            const notice = chats.runPointerMenuRow(tab, chatId, key)
            if (notice !== "") Kit.showSnack(tab, notice)
        }
    }
    Component {
        id: menuSheet
        ChatRowMenu {
            model: chats
            screen: tab
        }
    }

    SwanMascot {
        visible: !chats.wide
        readonly property real side: Math.max(200, Math.min(340, (tab.Window.window ? tab.Window.width : tab.width) - 24))
        size: side
        width: side
        height: side
        x: tab.width - 12 - side
        y: tab.height - 150 - side
        mode: SwanMode.Still
        color: Theme.scene.mutedSwanColor
        opacity: 0.03
        enabled: false
        Accessible.ignored: true
    }

    RefreshList {
        id: refresher
        anchors.fill: parent
        Component.onCompleted: chats.bindRefresh(refresher.model)

        ListView {
            id: list
            objectName: "chat-list"
            width: refresher.width
            height: refresher.height
            model: chats
            boundsBehavior: Flickable.DragAndOvershootBounds
            bottomMargin: Kit.bottomContentInset(tab)
            currentIndex: -1
            highlightFollowsCurrentItem: false
            focus: true
            Keys.onUpPressed: tab.stepRow(-1)
            Keys.onDownPressed: tab.stepRow(1)
            Keys.onReturnPressed: tab.openCurrent()
            Keys.onEnterPressed: tab.openCurrent()
            header: ChatListHeader {
                model: chats
                width: list.width
                onEnterList: tab.stepRow(1)
            }
            footer: Item {
                width: list.width
                height: chats.loading ? 80
                      : chats.failed ? failedHint.implicitHeight + retryOpen.height + 16
                                       + (chats.canSetAside ? setAside.height + 8 : 0)
                      : 0
                BusyRing {
                    visible: chats.loading
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                }
                EmptyListHint {
                    id: failedHint
                    objectName: "store-failure"
                    visible: chats.failed
                    width: parent.width
                    text: chats.failureText
                }
                LinkButton {
                    id: retryOpen
                    objectName: "store-retry"
                    visible: chats.failed
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: failedHint.implicitHeight
                    label: chats.texts.retry
                    action: () => chats.retryOpen()
                }
                LinkButton {
                    id: setAside
                    objectName: "store-set-aside"
                    visible: chats.canSetAside
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: retryOpen.y + retryOpen.height + 8
                    label: chats.texts.setAside
                    action: () => chats.askSetAside(tab)
                }
            }
            delegate: Loader {
                id: slot
                required property string kind
                required property var model
                width: list.width
                sourceComponent: kind === "chat" || kind === "archivedChat" ? chatRow
                               : kind === "awaiting" ? awaitingRow
                               : kind === "empty" ? emptyRow
                               : kind === "findSomeone" ? findRow
                               : archiveRow

                property Component chatRow: ChatListRow {
                    width: list.width
                    listModel: chats
                    group: openRow
                    screen: tab
                    rowKey: slot.model.rowKey
                    chatId: slot.model.chatId
                    title: slot.model.title
                    hint: slot.model.hint
                    previewText: slot.model.previewText
                    previewAuthor: slot.model.previewAuthor
                    timeLabel: slot.model.timeLabel
                    unread: slot.model.unread
                    muted: slot.model.muted
                    verified: slot.model.verified
                    selected: slot.model.selected
                    pinned: slot.model.pinned
                    avatarName: slot.model.avatarName
                    avatarId: slot.model.avatarId
                    avatarSquare: slot.model.avatarSquare
                    archived: slot.model.archived
                    divider: slot.model.divider
                    keyCurrent: slot.ListView.isCurrentItem && list.activeFocus
                }
                property Component awaitingRow: Item {
                    width: list.width
                    height: card.implicitHeight + 16
                    AwaitingReplySection {
                        id: card
                        x: 16
                        y: 8
                        width: parent.width - 32
                        count: chats.awaitingCount
                        avatars: chats.awaitingAvatars
                        summary: chats.awaitingSummary
                        tapAction: function() { chats.openAwaiting() }
                    }
                }
                property Component emptyRow: EmptyListHint {
                    width: list.width
                    text: slot.model.text
                }
                property Component findRow: Column {
                    objectName: "chats-empty-hint"
                    width: list.width
                    topPadding: 24
                    bottomPadding: 24
                    spacing: 14
                    Text {
                        x: 32
                        width: parent.width - 64
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: slot.model.text
                        textFormat: Text.PlainText
                        color: Theme.colors.textMuted
                        font.family: Theme.bodyFamily
                        font.pixelSize: 15
                        lineHeightMode: Text.FixedHeight
                        lineHeight: 15 * 1.45
                    }
                    Rectangle {
                        objectName: "chats-find-person"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: findLabel.implicitWidth + 40
                        height: 44
                        radius: 22
                        color: Theme.colors.accentTint
                        Accessible.role: Accessible.Button
                        Accessible.name: findLabel.text
                        Text {
                            id: findLabel
                            anchors.centerIn: parent
                            text: chats.texts.findSomeone
                            textFormat: Text.PlainText
                            color: Theme.colors.accent
                            font.family: Theme.bodyFamily
                            font.pixelSize: 15
                            font.weight: Font.Medium
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: chats.findSomeone()
                        }
                    }
                }
                property Component archiveRow: Column {
                    width: list.width
                    ListDivider {
                        width: parent.width
                        inset: 86
                    }
                    ListRow {
                        objectName: "archive-row"
                        width: parent.width
                        title: chats.texts.archive
                        icon: "file"
                        subtitle: slot.model.text
                        chevron: false
                        action: function() { chats.toggleArchive() }
                    }
                }
            }
        }
    }
}
