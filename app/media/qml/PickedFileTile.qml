import QtQuick
import Orvel.Design
import Orvel.Media

// A file chosen for sending: the picture of a photo, otherwise its kind icon and name.
Rectangle {
    id: tile
    property string name
    property var bytes

    objectName: "picked-" + name
    width: 76
    height: 76
    radius: 12
    clip: true
    color: picked.photo && image.decoded ? "transparent"
        : Qt.rgba(picked.kindColor.r, picked.kindColor.g, picked.kindColor.b, 0.14)

    PickedFileModel {
        id: picked
        name: tile.name
        themeKind: Theme.kind
    }
    EncodedImage {
        id: image
        visible: picked.photo && decoded
        anchors.fill: parent
        cover: true
        bytes: picked.photo && tile.bytes ? tile.bytes : ""
    }
    Column {
        visible: !image.visible
        anchors.centerIn: parent
        width: parent.width - 8
        spacing: 4
        GlyphIcon { anchors.horizontalCenter: parent.horizontalCenter; name: picked.kindIcon; size: 24; color: picked.kindColor }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.name
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            elide: Text.ElideRight
            maximumLineCount: 2
            color: Theme.colors.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 11
        }
    }
}
