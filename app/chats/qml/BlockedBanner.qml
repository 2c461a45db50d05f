import QtQuick
import Orvel.Design
import Orvel.Chats

// The bar a personal chat shows instead of the composer while its peer is blocked: the note and the
// unblock link, on the card surface, inside the bottom safe area.
Rectangle {
    id: bar
    objectName: "blocked-bar"
    property string peerId
    readonly property alias blocked: model.blocked

    BlockedBannerModel {
        id: model
        peerId: bar.peerId
    }

    implicitHeight: column.implicitHeight + 24 + Kit.bottomContentInset(bar)
    color: Theme.colors.cardSurface

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        anchors.leftMargin: 16
        spacing: 2

        Text {
            width: parent.width
            text: model.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
        LinkButton {
            objectName: "unblock"
            label: model.unblockLabel
            action: function() { model.unblock(bar) }
        }
    }
}
