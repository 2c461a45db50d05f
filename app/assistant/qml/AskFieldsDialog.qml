import QtQuick
import Orvel.Design

// A modal dialog with one single-line field per label. "Сохранить" hands every field's text, trimmed,
// in label order, to `submit`, which answers "" when the page took them (the dialog then closes with
// them) or the sentence why not (the dialog stays open with what was typed and says it). It checks
// nothing itself: the page does.
Rectangle {
    id: dialog
    objectName: "askFields"
    property string title
    property var labels: []
    property string cancelLabel
    property string saveLabel
    property var submit: null
    property string error
    function acceptDefault() {
        const texts = dialog.texts()
        const refused = dialog.submit ? dialog.submit(texts) : ""
        dialog.error = typeof refused === "string" ? refused : ""
        if (dialog.error !== "") return
        const nav = Kit.navigatorOf(dialog)
        if (nav) nav.pop(texts)
    }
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
        Text {
            objectName: "fields-error"
            visible: dialog.error !== ""
            width: parent.width
            text: dialog.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.danger
            font.family: Theme.bodyFamily
            font.pixelSize: 14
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
                action: () => dialog.acceptDefault()
            }
        }
    }
}
