import QtQuick
import Orvel.Design
import Orvel.Chats

// The sheet of a tapped phone, e-mail address, street address or date: the entity text, then its own
// action and Copy. A tap closes the sheet with the row's index.
Column {
    id: sheet
    property string title
    property var rows: []
    width: parent ? parent.width : 360
    topPadding: 16

    Text {
        objectName: "entity-title"
        x: 16
        width: sheet.width - 32
        bottomPadding: 8
        text: sheet.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textPrimary
        font.family: Theme.bodyFamily
        font.pixelSize: 17
        font.weight: 600
    }
    Repeater {
        model: sheet.rows
        delegate: ListRow {
            required property var modelData
            required property int index
            objectName: "entity-action-" + index
            width: sheet.width
            title: modelData.label
            icon: modelData.icon
            action: function() { EntityActions.choose(sheet, index) }
        }
    }
    Item { width: 1; height: 8 }
}
