import QtQuick
import Orvel.Design
import Orvel.Chats

// One chat of the list: the divider above it, then its tile inside the swipe actions of its row.
Column {
    id: row
    required property ChatListModel listModel
    required property var group
    required property Item screen
    required property string rowKey
    required property string chatId
    required property string title
    required property string hint
    required property string previewText
    required property string previewAuthor
    required property string timeLabel
    required property real unread
    required property bool muted
    required property bool verified
    required property bool selected
    required property bool pinned
    required property string avatarName
    required property string avatarId
    required property bool avatarSquare
    required property bool archived
    required property bool divider
    // The row the keyboard is on.
    property bool keyCurrent: false

    readonly property var specs: {
        void row.pinned
        void row.unread
        return row.listModel.swipeActions(row.chatId, row.archived)
    }

    function run(actionId) {
        if (actionId === "delete") {
            row.listModel.askDelete(row.screen, row.chatId)
            return
        }
        // The row may leave the list at once (archived), so its screen is taken first.
        const screen = row.screen
        const notice = row.listModel.runSwipeAction(row.chatId, actionId)
        if (notice !== "") Kit.showSnack(screen, notice)
    }
    function tiles(list) {
        const byId = { pin: pinTile, unpin: unpinTile, read: readTile, archive: archiveTile,
                       unarchive: unarchiveTile, "delete": deleteTile }
        return list ? list.map(s => byId[s.id]) : []
    }

    ListDivider {
        visible: row.divider
        width: row.width
        height: visible ? 1 : 0
        inset: 86
    }
    SwipeActionsRow {
        id: swipe
        objectName: row.rowKey
        width: row.width
        height: tile.implicitHeight
        rowId: row.rowKey
        group: row.group
        leadingActions: row.tiles(row.specs.leading)
        trailingActions: row.tiles(row.specs.trailing)

        ChatTile {
            id: tile
            objectName: "tile-" + row.rowKey
            width: swipe.width
            selected: row.selected
            keyCurrent: row.keyCurrent
            pinned: row.pinned
            title: row.title
            hint: row.hint
            previewText: row.previewText
            previewAuthor: row.previewAuthor
            timeLabel: row.timeLabel
            unreadCount: row.unread
            muted: row.muted
            verified: row.verified
            avatar: Component {
                Avatar {
                    size: 52
                    name: row.avatarName
                    avatarId: row.avatarId
                    square: row.avatarSquare
                }
            }
            tapAction: function() { row.listModel.openChat(row.chatId) }
            menuAction: function() { row.screen.openMenu(row.chatId) }
            pointerMenuAction: function(item, x, y) { row.screen.openMenuAt(row.chatId, item, x, y, row.archived) }
        }
    }

    SwipeAction { id: pinTile; actionId: "pin"; label: row.label("pin"); icon: "pin"; color: Theme.colors.accentBright; onTriggered: row.run("pin") }
    SwipeAction { id: unpinTile; actionId: "unpin"; label: row.label("unpin"); icon: "pin"; color: Theme.colors.accentBright; onTriggered: row.run("unpin") }
    SwipeAction { id: readTile; actionId: "read"; label: row.label("read"); icon: "chats"; color: Theme.colors.success; onTriggered: row.run("read") }
    SwipeAction { id: archiveTile; actionId: "archive"; label: row.label("archive"); icon: "file"; color: Theme.colors.textMuted; onTriggered: row.run("archive") }
    SwipeAction { id: unarchiveTile; actionId: "unarchive"; label: row.label("unarchive"); icon: "file"; color: Theme.colors.textMuted; onTriggered: row.run("unarchive") }
    SwipeAction { id: deleteTile; actionId: "delete"; label: row.label("delete"); icon: "x"; color: Theme.colors.danger; onTriggered: row.run("delete") }

    function label(id) {
        const all = (row.specs.leading || []).concat(row.specs.trailing || [])
        for (const s of all) if (s.id === id) return s.label
        return ""
    }
}
