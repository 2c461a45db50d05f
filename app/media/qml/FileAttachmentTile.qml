import QtQuick
import Orvel.Design

// A file in the chat: kind icon, name, kind and size, and the button that opens it.
Rectangle {
    id: tile
    required property var model
    signal open()

    objectName: "attachment-" + model.attachmentId
    height: Math.max(64, texts.implicitHeight + 24)
    radius: 14
    color: Theme.colors.cardSurface
    border.width: 1
    border.color: Theme.colors.border

    Rectangle {
        id: icon
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: 10
        color: Qt.rgba(tile.model.kindColor.r, tile.model.kindColor.g, tile.model.kindColor.b, 0.14)
        GlyphIcon { anchors.centerIn: parent; name: tile.model.kindIcon; size: 22; color: tile.model.kindColor }
    }
    Column {
        id: texts
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.right: button.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: tile.model.tileTitle
            textFormat: Text.PlainText
            maximumLineCount: 2
            wrapMode: Text.WrapAnywhere
            elide: Text.ElideRight
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 15
        }
        Text {
            width: parent.width
            text: tile.model.tileSubtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 13
        }
    }
    LinkButton {
        id: button
        objectName: "download-" + tile.model.attachmentId
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        label: tile.model.tileButton
        action: function() { tile.open() }
    }
    TapHandler { onTapped: tile.open() }
}
