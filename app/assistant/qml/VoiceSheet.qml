import QtQuick
import Orvel.Design
import Orvel.Assistant

// The listening sheet of the assistant chat: what is heard, then "Готово" or "Отмена".
Item {
    id: sheet
    objectName: "voice-sheet"
    property bool onDeviceOnly: true
    implicitHeight: column.implicitHeight + 24
    height: implicitHeight

    VoiceSheetModel {
        id: model
        sheet: sheet
        onDeviceOnly: sheet.onDeviceOnly
    }

    Column {
        id: column
        x: 24
        width: parent.width - 48
        topPadding: 24
        spacing: 0

        GlyphIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "mic"
            size: 40
            color: model.hasError ? Theme.colors.danger : Theme.colors.accent
        }
        Item { width: 1; height: 14 }
        Text {
            objectName: "voice-text"
            width: parent.width
            text: model.displayText
            textFormat: Text.PlainText
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 19
            lineHeight: 1.35
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Item { width: 1; height: 18 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24
            LinkButton {
                objectName: "voice-cancel"
                label: model.cancelLabel
                secondary: true
                action: function() { model.cancel() }
            }
            LinkButton {
                objectName: "voice-done"
                visible: model.showsDone
                label: model.doneLabel
                action: function() { model.done() }
            }
        }
    }
}
