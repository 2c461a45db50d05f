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
                    action: modelData.key === "orvel-always-first" ? undefined : function() {
                        const notice = sheet.model.runMenuRow(sheet.chatId, modelData.key)
                        const screen = sheet.screen
                        const shown = sheet
                        // The sheet closes after this handler returns, then the notice shows.
                        Qt.callLater(function() {
                            Kit.popFalse(shown)
                            if (notice !== "") Kit.showSnack(screen, notice)
                        })
                    }
                }
            }
            }
        }
    }
}
