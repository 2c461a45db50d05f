import QtQuick
import Orvel.Design

// A filled single-line field with its label always above the input. A prefix is shown before the
// input, followed by two spaces, and never becomes part of the text.
Rectangle {
    id: root
    property string label
    property alias text: input.text
    property string prefix
    property string keyboardType: "text"
    property string hint
    property bool autofocus: false
    property alias input: input
    property color cardSurface: Theme.colors.cardSurface
    property color textPrimary: Theme.colors.textPrimary
    property color textMuted: Theme.colors.textMuted
    property color outline: Theme.input.borderColor
    property color accent: Theme.input.focusedBorderColor
    property string fontFamily: Theme.bodyFamily
    signal edited(string text)
    signal submitted()

    implicitWidth: 320
    implicitHeight: labelText.implicitHeight + input.implicitHeight + 36 + 4
    color: root.cardSurface
    radius: Theme.input.cornerRadius
    border.width: input.activeFocus ? Theme.input.focusedBorderWidth : Theme.input.borderWidth
    border.color: input.activeFocus ? root.accent : root.outline

    Text {
        id: labelText
        x: 16
        y: 18 - 8
        text: root.label
        textFormat: Text.PlainText
        color: root.textMuted
        font.family: root.fontFamily
        font.pixelSize: 14
    }
    Text {
        id: prefixText
        objectName: "fieldPrefix"
        x: 16
        anchors.baseline: input.baseline
        visible: root.prefix !== ""
        text: Kit.prefixText(root.prefix)
        textFormat: Text.PlainText
        color: root.textMuted
        font.family: root.fontFamily
        font.pixelSize: 17
    }
    TextInput {
        id: input
        objectName: "fieldInput"
        x: 16 + (prefixText.visible ? prefixText.implicitWidth : 0)
        y: labelText.y + labelText.implicitHeight + 4
        width: root.width - x - 16
        color: root.textPrimary
        font.family: root.fontFamily
        font.pixelSize: 17
        horizontalAlignment: TextInput.AlignLeft
        inputMethodHints: Kit.inputHints(root.keyboardType)
        focus: root.autofocus
        clip: true
        onTextEdited: root.edited(text)
        onAccepted: root.submitted()
        Text {
            visible: input.text === "" && root.hint !== ""
            text: root.hint
            textFormat: Text.PlainText
            color: root.textMuted
            font: input.font
        }
    }
    Component.onCompleted: if (autofocus) input.forceActiveFocus()
}
