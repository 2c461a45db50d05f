import QtQuick
import Orvel.Design

// A modal dialog with one single-line field per label; "Сохранить" closes with every field's text,
// trimmed, in label order. It checks nothing: the page does.
Rectangle {
    id: dialog
    objectName: "askFields"
    property string title
    property var labels: []
    property string cancelLabel
    property string saveLabel
    function acceptDefault() { const nav = Kit.navigatorOf(dialog); if (nav) nav.pop(dialog.texts()) }
    width: 360
    implicitHeight: column.implicitHeight + 48
    height: implicitHeight
    radius: 20
    color: Theme.colors.solidSurface

    function texts() {
        const out = []
        for (let i = 0; i < fields.count; ++i) out.push(fields.itemAt(i).text.trim())
        return out
    }

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 12
        Text {
            width: parent.width
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textPrimary
            font.family: Theme.displayFamily
            font.pixelSize: 20
        }
        Repeater {
            id: fields
            model: dialog.labels
            delegate: FormTextField {
                required property string modelData
                required property int index
                objectName: "field-" + index
                width: column.width
                label: modelData
                autofocus: index === 0
                Component.onCompleted: input.activeFocusOnTab = true  // Tab moves to the next field
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 16
            LinkButton {
                objectName: "cancel"
                secondary: true
                label: dialog.cancelLabel
                action: () => { const nav = Kit.navigatorOf(dialog); if (nav) nav.pop() }
            }
            LinkButton {
                objectName: "save"
                label: dialog.saveLabel
                action: () => { const nav = Kit.navigatorOf(dialog); if (nav) nav.pop(dialog.texts()) }
            }
        }
    }
}
