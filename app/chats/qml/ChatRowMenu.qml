import QtQuick
import Orvel.Design
import Orvel.Chats

// The long-press sheet of a chat row: its title, then pin, unpin and the moves of the pinned chats
// (or the assistant's fixed row). A choice closes the sheet first, then shows its notice.
Item {
    id: sheet
    objectName: "chat-row-menu"
    property ChatListModel model
    property Item screen
    property string chatId

    property int revision: 0
    Connections {
        target: sheet.model
        function onViewChanged() { sheet.revision++ }
    }

    implicitHeight: column.implicitHeight + 16

    // Runs a row, closes the sheet, then shows the row's notice.
    function choose(key) {
        const notice = sheet.model.runMenuRow(sheet.chatId, key)
        const screen = sheet.screen
        Kit.popFalse(sheet)
        if (notice !== "") Kit.showSnack(screen, notice)
    }

    Column {
        id: column
        width: sheet.width
        SectionLabel {
            width: parent.width
            text: sheet.model ? sheet.model.chatTitle(sheet.chatId) : ""
        }
        // The card of rows (built here: its rows come from a repeater).
        Rectangle {
            x: 16
            width: parent.width - 32
            height: rowsColumn.implicitHeight
            radius: 16
            color: Theme.colors.cardSurface
            Column {
                id: rowsColumn
                width: parent.width
            Repeater {
                model: { void sheet.revision; return sheet.model ? sheet.model.menuRows(sheet.chatId) : [] }
                delegate: ListRow {
                    required property var modelData
                    objectName: modelData.key
                    width: parent ? parent.width : 0
                    title: modelData.title
                    icon: modelData.glyph
                    subtitle: modelData.subtitle
                    chevron: false
                    // Deferred through the sheet: a pin rebuilds these rows, and a call queued by a
                    // destroyed row would never run.
                    action: modelData.key === "orvel-always-first" ? undefined
                          : function() { Qt.callLater(sheet.choose, modelData.key) }
                }
            }
            }
        }
    }
}
