import QtQuick
import Orvel.Design
import Orvel.Assistant

// The edit dialog of one memory record: up to three visible lines, at most 300 characters with a
// counter; a refused text stays open with the reason under the field.
Rectangle {
    id: dialog
    objectName: "memoryEditor"
    property string recordId
    property string recordText
    readonly property int maxLength: 300
    function acceptDefault() { editor.save(field.text) }
    width: 360
    implicitHeight: column.implicitHeight + 48
    height: implicitHeight
    radius: 20
    color: Theme.colors.solidSurface

    MemoryEditorModel {
        id: editor
        recordId: dialog.recordId
        onSaved: Kit.popTrue(dialog)
    }

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 12
        Text {
            width: parent.width
            text: editor.texts.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textPrimary
            font.family: Theme.displayFamily
            font.pixelSize: 20
        }
        Rectangle {
            width: parent.width
            height: Math.min(field.contentHeight, 3 * field.font.pixelSize * 1.35) + 24
            radius: Theme.input.cornerRadius
            color: Theme.colors.cardSurface
            border.width: field.activeFocus ? Theme.input.focusedBorderWidth : Theme.input.borderWidth
            border.color: editor.error !== "" ? Theme.colors.danger
                          : field.activeFocus ? Theme.input.focusedBorderColor : Theme.input.borderColor
            Flickable {
                id: scroller
                x: 12
                y: 12
                width: parent.width - 24
                height: parent.height - 24
                contentHeight: field.contentHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                TextEdit {
                    id: field
                    objectName: "memory-edit-field"
                    width: scroller.width
                    text: dialog.recordText
                    wrapMode: TextEdit.Wrap
                    color: Theme.colors.textPrimary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 16
                    focus: true
                    onTextChanged: if (length > dialog.maxLength) remove(dialog.maxLength, length)
                    onCursorRectangleChanged: {
                        if (cursorRectangle.y < scroller.contentY) scroller.contentY = cursorRectangle.y
                        else if (cursorRectangle.y + cursorRectangle.height > scroller.contentY + scroller.height)
                            scroller.contentY = cursorRectangle.y + cursorRectangle.height - scroller.height
                    }
                    Component.onCompleted: { forceActiveFocus(); cursorPosition = length }
                }
            }
        }
        Item {
            width: parent.width
            height: Math.max(errorText.implicitHeight, counter.implicitHeight)
            Text {
                id: errorText
                objectName: "memory-edit-error"
                width: parent.width - counter.implicitWidth - 8
                visible: editor.error !== ""
                text: editor.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.danger
                font.family: Theme.bodyFamily
                font.pixelSize: 13
            }
            Text {
                id: counter
                objectName: "memory-edit-counter"
                anchors.right: parent.right
                text: field.length + "/" + dialog.maxLength
                textFormat: Text.PlainText
                color: Theme.colors.textMuted
                font.family: Theme.bodyFamily
                font.pixelSize: 13
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 16
            LinkButton {
                objectName: "memory-edit-cancel"
                secondary: true
                label: editor.texts.cancel
                action: () => Kit.popFalse(dialog)
            }
            LinkButton {
                objectName: "memory-edit-save"
                label: editor.texts.save
                action: () => editor.save(field.text)
            }
        }
    }
}
