import QtQuick
import Orvel.Design
import Orvel.Account
import Orvel.Assistant

// The memory screen ("/memory"): what the assistant remembers, newest first, with its kind; the
// switch, erasing one record at once or all after a question, and editing a record in a dialog.
SnackHost {
    id: screen
    objectName: "memoryScreen"
    property var screenArguments: ({})
    property string screenName
    readonly property alias model: memory

    MemoryScreenModel {
        id: memory
        onNotice: (text) => Kit.showSnack(screen, text)
    }

    function edit(record) {
        Kit.showDialog(screen, editorDialog, { recordId: record.id, recordText: record.title })
    }
    function askToForgetAll() {
        const route = Kit.showDialog(screen, forgetDialog, {
            title: memory.texts.forgetQuestion, text: memory.texts.forgetBody,
            cancelLabel: memory.texts.cancel, okLabel: memory.texts.erase, okKey: "memory-forget-yes", danger: true })
        if (route) route.finished.connect((answer) => { if (answer === true && memory) memory.clearAll() })
    }
    Component {
        id: editorDialog
        MemoryEditor {}
    }
    Component {
        id: forgetDialog
        ConfirmDialog {}
    }

    FormPage {
        anchors.fill: parent
        title: memory.texts.title
        back: memory.texts.back

        Text {
            objectName: "memory-explain"
            x: 20
            width: parent.width - 40
            text: memory.texts.explain
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeight: 1.45
            color: Theme.colors.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 16  // 15.5
            bottomPadding: 16
        }
        GroupedCard {
            width: parent.width
            SwitchRow {
                objectName: "memory-switch"
                icon: "swan"
                title: memory.texts.switchTitle
                subtitle: memory.enabled ? "" : memory.texts.offSubtitle
                checked: memory.enabled
                onToggled: (on) => memory.setEnabled(on)
            }
        }
        Item { width: 1; height: 10 }
        Text {
            objectName: "memory-empty"
            visible: memory.records.length === 0
            x: 20
            width: parent.width - 40
            text: memory.texts.empty
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 15
        }
        GroupedCard {
            visible: memory.records.length > 0
            width: parent.width
            Repeater {
                model: memory.records
                delegate: ListRow {
                    id: recordRow
                    required property var modelData
                    objectName: modelData.key
                    title: modelData.title
                    subtitle: modelData.subtitle
                    action: () => screen.edit(recordRow.modelData)
                    trailing: Component {
                        HeaderIconButton {
                            objectName: recordRow.modelData.deleteKey
                            implicitWidth: 44
                            implicitHeight: 44
                            glyph: "x"
                            size: 20
                            label: memory.texts.erase
                            onTapped: memory.forget(recordRow.modelData.id)
                        }
                    }
                }
            }
        }
        Item { visible: memory.records.length > 0; width: 1; height: 10 }
        GroupedCard {
            visible: memory.records.length > 0
            width: parent.width
            ListRow {
                objectName: "memory-forget-all"
                icon: "x"
                title: memory.texts.forgetAll
                action: () => screen.askToForgetAll()
            }
        }
    }
}
