import QtQuick
import Orvel.Design
import Orvel.Chats

// The files waiting above the composer: their names and count with Remove and Send, or the note of
// what was not sent.
Item {
    id: root
    objectName: "dropped-files"
    property alias chatId: panel.chatId
    readonly property alias model: panel
    visible: panel.visible
    implicitHeight: !visible ? 0 : panel.hasFiles ? Math.max(content.implicitHeight, actions.implicitHeight) + 16 : noteRow.implicitHeight + 16

    SendFilesPanelModel { id: panel }

    Column {
        id: content
        visible: panel.hasFiles
        x: 14
        y: 8
        width: root.width - 28 - actions.width
        Text {
            objectName: "pending-names"
            width: parent.width
            text: panel.names
            textFormat: Text.PlainText
            maximumLineCount: 4
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
        Text {
            objectName: "pending-count"
            text: panel.countText
            textFormat: Text.PlainText
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pointSize: 9.375  // 12.5 px
        }
    }
    Row {
        id: actions
        visible: panel.hasFiles && !panel.sending
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        LinkButton { label: panel.texts.remove; secondary: true; action: () => panel.remove() }
        LinkButton { objectName: "send-files"; label: panel.texts.send; action: () => panel.send() }
    }
    Row {
        id: noteRow
        objectName: "dropped-files-note"
        visible: !panel.hasFiles && panel.note !== ""
        x: 14
        y: 8
        width: root.width - 28
        spacing: 12
        Text {
            objectName: "files-note"
            width: parent.width - gotIt.width - 12
            anchors.verticalCenter: parent.verticalCenter
            text: panel.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 13
        }
        LinkButton { id: gotIt; label: panel.texts.gotIt; action: () => panel.dismissNote() }
    }
}
