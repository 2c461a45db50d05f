import QtQuick
import Orvel.Design
import Orvel.Account
import Orvel.Assistant

// The settings row that erases the assistant's memory after a question; a long press opens the
// memory screen while it may open.
ListRow {
    id: row
    objectName: "memory-clear"
    icon: "x"
    title: memory.texts.clear
    action: () => row.askToClear()

    MemoryScreenModel {
        id: memory
        onCleared: Kit.showSnack(row, memory.texts.cleared)
        onNotice: (text) => Kit.showSnack(row, text)
    }

    function askToClear() {
        const route = Kit.showDialog(row, clearDialog, {
            title: memory.texts.clearQuestion, text: memory.texts.clearBody,
            cancelLabel: memory.texts.cancel, okLabel: memory.texts.erase, okKey: "memory-clear-yes", danger: true })
        if (route) route.finished.connect((answer) => { if (answer === true && memory) memory.clearAll() })
    }
    Component {
        id: clearDialog
        ConfirmDialog {}
    }

    // Mouse taps and the long press; the row's own action stays for the keyboard.
    MouseArea {
        objectName: "memory-clear-press"
        anchors.fill: parent
        onClicked: row.askToClear()
        onPressAndHold: memory.openScreen()
    }
}
