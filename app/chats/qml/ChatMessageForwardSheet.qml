import QtQuick
import Orvel.Design
import Orvel.Chats

// The sheet in which the user picks the chat to forward to; a tap closes it with that chat's id.
Column {
    id: sheet
    property string title
    property string emptyText
    property var rows: []
    width: parent ? parent.width : 360
    padding: 16
    spacing: 8

    Text {
        text: sheet.title
        textFormat: Text.PlainText
        color: Theme.colors.textPrimary
        font.family: Theme.bodyFamily
        font.pixelSize: 17
        font.weight: 600
    }
    Text {
        objectName: "forward-empty"
        visible: sheet.rows.length === 0
        text: sheet.emptyText
        textFormat: Text.PlainText
        color: Theme.colors.textMuted
        font.family: Theme.bodyFamily
        font.pixelSize: 15
    }
    ListView {
        visible: sheet.rows.length > 0
        width: sheet.width - 32
        height: Math.min(contentHeight, 56 * 8)
        clip: true
        model: sheet.rows
        delegate: Item {
            required property var modelData
            objectName: "forward-" + modelData.id
            width: ListView.view.width
            height: 56
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Avatar { size: 40; name: modelData.title; avatarId: modelData.avatarId }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: sheet.width - 32 - 52
                    text: modelData.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.colors.textPrimary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 16
                }
            }
            TapHandler { onTapped: ForwardSheet.choose(sheet, modelData.id) }
        }
    }
}
