import QtQuick
import Orvel.Design

// A menu at the mouse pointer over the whole window: one line per entry ({key, title, enabled}). A
// choice closes the menu first, then reports the key; a press outside it closes it without one.
Item {
    id: menu
    objectName: "pointerMenu"
    property var entries: []
    signal chosen(string key)

    property Item overlay: null
    // While open the menu holds the keys: Esc closes it (the window's shortcuts let it through).
    readonly property bool takesEscape: visible
    property Item focusBefore: null
    parent: overlay
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 1000
    visible: false

    // Opens at (x, y) of `item` with `list` as its entries.
    function openAt(item, x, y, list) {
        const window = item && item.Window.window ? item.Window.window : null
        if (!window || !list || list.length === 0) return
        overlay = window.contentItem
        entries = list
        const at = item.mapToItem(overlay, x, y)
        card.x = Math.max(0, Math.min(at.x, overlay.width - card.width))
        card.y = at.y + card.height <= overlay.height ? at.y : Math.max(0, at.y - card.height)
        focusBefore = window.activeFocusItem
        visible = true
        forceActiveFocus()
    }
    function close() {
        if (!visible) return
        visible = false
        if (focusBefore) focusBefore.forceActiveFocus()
        focusBefore = null
    }
    Keys.onEscapePressed: close()
    function run(key) {
        close()
        menu.chosen(key)
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: menu.close()
    }
    Rectangle {
        id: card
        width: Math.max(200, entryColumn.implicitWidth)
        height: entryColumn.implicitHeight + 12
        radius: 12
        color: Theme.colors.solidSurface
        border.color: Theme.colors.border
        Column {
            id: entryColumn
            y: 6
            width: card.width
            Repeater {
                model: menu.entries
                delegate: Item {
                    id: entry
                    required property var modelData
                    objectName: "menu-" + modelData.key
                    width: entryColumn.width
                    implicitWidth: label.implicitWidth + 32
                    height: 40
                    enabled: modelData.enabled !== false
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: modelData.title
                    Rectangle {
                        anchors.fill: parent
                        visible: area.containsMouse && entry.enabled
                        color: Theme.colors.selectedFill
                    }
                    Text {
                        id: label
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.title
                        textFormat: Text.PlainText
                        color: entry.enabled ? Theme.colors.textPrimary : Theme.colors.textMuted
                        font.family: Theme.bodyFamily
                        font.pixelSize: 15
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: menu.run(entry.modelData.key)
                    }
                }
            }
        }
    }
}
