import QtQuick
import Orvel.Core
import Orvel.Design
import Orvel.Chats

// The sheet that confirms picked or pasted files: the count, the files, the compression switch for
// photos, the caption and the send button.
Column {
    id: sheet
    property var model
    width: parent ? parent.width : 360
    padding: 16
    spacing: 12

    Text {
        objectName: "send-title"
        text: sheet.model ? sheet.model.title : ""
        textFormat: Text.PlainText
        color: Theme.colors.textPrimary
        font.family: Theme.bodyFamily
        font.pixelSize: 17
        font.weight: Font.DemiBold
    }
    ListView {
        width: sheet.width - 32
        height: 76
        orientation: ListView.Horizontal
        spacing: 8
        model: sheet.model ? sheet.model.files : []
        delegate: Loader {
            id: tile
            required property var modelData
            width: 76
            height: 76
            // The media area's tile with the picture or kind icon; the name alone without it.
            sourceComponent: Slots.has("PickedFileTile") ? Slots.component("PickedFileTile") : nameTile
            onLoaded: {
                if (item.name === undefined) return
                item.name = Qt.binding(() => tile.modelData.name)
                item.bytes = Qt.binding(() => tile.modelData.bytes)
            }
        }
    }
    Component {
        id: nameTile
        Rectangle {
            readonly property var modelData: parent ? parent.modelData : ({})
            width: 76
            height: 76
            radius: 12
            color: Theme.colors.cardSurface
            Text {
                anchors.fill: parent
                anchors.margins: 6
                text: parent.modelData ? parent.modelData.name : ""
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                elide: Text.ElideRight
                maximumLineCount: 3
                verticalAlignment: Text.AlignBottom
                color: Theme.colors.textSecondary
                font.pixelSize: 11
            }
        }
    }
    Item {
        objectName: "send-as-file"
        visible: sheet.model && sheet.model.showsSwitch
        width: sheet.width - 32
        height: visible ? 52 : 0
        Column {
            anchors.verticalCenter: parent.verticalCenter
            Text {
                text: sheet.model ? sheet.model.switchTitle : ""
                textFormat: Text.PlainText
                color: Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 16
            }
            Text {
                text: sheet.model ? sheet.model.switchSubtitle : ""
                textFormat: Text.PlainText
                color: Theme.colors.textMuted
                font.family: Theme.bodyFamily
                font.pixelSize: 13
            }
        }
        Rectangle {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 26
            radius: 13
            color: sheet.model && sheet.model.sendAsFile ? Theme.colors.accent : Theme.colors.border
            Rectangle {
                width: 20
                height: 20
                radius: 10
                y: 3
                x: sheet.model && sheet.model.sendAsFile ? parent.width - width - 3 : 3
                color: Theme.colors.solidSurface
            }
        }
        TapHandler { onTapped: sheet.model.sendAsFile = !sheet.model.sendAsFile }
    }
    Rectangle {
        width: sheet.width - 32
        height: Math.max(44, caption.contentHeight + 20)
        radius: 12
        color: Theme.colors.cardSurface
        TextEdit {
            id: caption
            objectName: "send-caption"
            x: 12
            y: 10
            width: parent.width - 24
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 16
            onTextChanged: if (sheet.model) sheet.model.caption = text
            // Ctrl+Enter sends; Enter alone starts a new caption line.
            Keys.onPressed: (event) => {
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                        && (event.modifiers & Qt.ControlModifier) && sheet.model) {
                    sheet.model.confirmAndClose(sheet)
                    event.accepted = true
                }
            }
            Component.onCompleted: forceActiveFocus()
            Text {
                visible: caption.text === ""
                text: sheet.model ? sheet.model.captionHint : ""
                textFormat: Text.PlainText
                color: Theme.colors.textMuted
                font: caption.font
            }
        }
    }
    Text {
        objectName: "caption-error"
        visible: text !== ""
        text: sheet.model ? sheet.model.captionError : ""
        textFormat: Text.PlainText
        color: Theme.colors.danger
        font.family: Theme.bodyFamily
        font.pixelSize: 13
    }
    FilledButton {
        objectName: "send-go"
        width: sheet.width - 32
        label: sheet.model ? sheet.model.sendLabel : ""
        action: () => sheet.model.confirmAndClose(sheet)
    }
}
