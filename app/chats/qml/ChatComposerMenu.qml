import QtQuick
import Orvel.Design
import Orvel.Chats

// The composer field's context menu: Cut, Copy, Paste and Select all. It opens over the window at the
// given point of the field and closes on a choice, a press outside it or Escape; a choice closes the
// menu first, then runs.
Item {
    id: menu
    objectName: "composer-menu"
    property Item field
    property var texts: ({})
    // Paste is the owner's: the composer's paste way.
    signal pasteChosen()

    readonly property Item overlay: field && field.Window.window ? field.Window.window.contentItem : null
    readonly property bool hasSelection: field !== null && field.selectedText !== ""
    readonly property var entries: [
        { key: "cut", label: texts.cut || "", enabled: hasSelection && field !== null && !field.readOnly },
        { key: "copy", label: texts.copy || "", enabled: hasSelection },
        { key: "paste", label: texts.paste || "", enabled: field !== null && !field.readOnly },
        { key: "select-all", label: texts.selectAll || "", enabled: field !== null && field.length > 0 }
    ]

    parent: overlay
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 1000
    visible: false

    // x, y in the field's coordinates.
    function openAt(x, y) {
        if (!overlay) return
        const at = field.mapToItem(overlay, x, y)
        card.x = Math.max(0, Math.min(at.x, overlay.width - card.width))
        card.y = at.y + card.height <= overlay.height ? at.y : Math.max(0, at.y - card.height)
        visible = true
    }
    function close() { visible = false }
    function run(key) {
        close()
        if (key === "cut") field.cut()
        else if (key === "copy") field.copy()
        else if (key === "paste") pasteChosen()
        else if (key === "select-all") field.selectAll()
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: menu.close()
    }
    Rectangle {
        id: card
        width: Math.max(180, entryColumn.implicitWidth)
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
                    readonly property string entryLabel: modelData.label
                    objectName: "composer-menu-" + modelData.key
                    width: entryColumn.width
                    implicitWidth: label.implicitWidth + 32
                    height: 40
                    enabled: modelData.enabled
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: entryLabel
                    Rectangle {
                        anchors.fill: parent
                        visible: area.containsMouse && entry.enabled
                        color: Theme.colors.selectedFill
                    }
                    Text {
                        id: label
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.entryLabel
                        textFormat: Text.PlainText
                        color: entry.enabled ? Theme.colors.textPrimary : Theme.colors.textMuted
                        font.family: Theme.bodyFamily
                        font.pixelSize: 15
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: menu.run(entry.modelData.key)
                    }
                }
            }
        }
    }
}
