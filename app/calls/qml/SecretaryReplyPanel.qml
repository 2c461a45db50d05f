import QtQuick
import Orvel.Design
import Orvel.Calls

// The receptionist's conversation on the caller's side, newest line last, and the typed answer
// while the receptionist waits for one.
Column {
    id: panel
    spacing: 8
    readonly property alias model: replies

    SecretaryReplyPanelModel { id: replies }

    ListView {
        id: lines
        objectName: "secretary-lines"
        width: panel.width
        height: 220
        clip: true
        spacing: 6
        verticalLayoutDirection: ListView.BottomToTop
        model: replies.lines.slice().reverse()
        delegate: Item {
            width: lines.width
            height: bubble.height
            Rectangle {
                id: bubble
                x: modelData.receptionist ? 0 : lines.width - width
                width: Math.min(320, lineText.implicitWidth + 24, lines.width)
                height: lineText.implicitHeight + 16
                radius: 12
                color: modelData.receptionist ? Theme.colors.cardSurface
                                              : Qt.rgba(Theme.colors.accent.r, Theme.colors.accent.g, Theme.colors.accent.b, 0.12)
                Text {
                    id: lineText
                    x: 12
                    y: 8
                    width: Math.min(296, implicitWidth)
                    text: modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.colors.textPrimary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 14
                }
            }
        }
    }
    Row {
        visible: replies.inputShown
        width: panel.width
        spacing: 8
        Rectangle {
            width: panel.width - send.width - 8
            height: 44
            radius: 12
            color: Theme.colors.cardSurface
            border.width: 1
            border.color: input.activeFocus ? Theme.colors.accent : Theme.colors.border
            TextInput {
                id: input
                objectName: "secretary-input"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                verticalAlignment: TextInput.AlignVCenter
                maximumLength: 500
                clip: true
                color: Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 15
                onAccepted: panel.submit()
                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: input.text.length === 0
                    text: replies.hint
                    textFormat: Text.PlainText
                    color: Theme.colors.textMuted
                    font: input.font
                }
            }
        }
        HeaderAction {
            id: send
            objectName: "secretary-send"
            glyph: "send"
            label: replies.sendLabel
            action: function() { panel.submit() }
        }
    }

    function submit() {
        replies.submit(input.text)
        input.clear()
    }
}
