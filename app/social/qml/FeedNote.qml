import QtQuick
import Orvel.Design

// A centred note of the feed: the swan, an optional title and a text.
Column {
    id: note
    property string title
    property string text
    property bool swan: true
    topPadding: 24
    bottomPadding: 24
    spacing: 8
    GlyphIcon {
        visible: note.swan
        anchors.horizontalCenter: parent.horizontalCenter
        name: "swan"
        size: 40
        width: 40
        height: 40
        color: Theme.colors.textMuted
    }
    Text {
        visible: note.title !== ""
        width: note.width - 64
        x: 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: note.title
        color: Theme.colors.textPrimary
        font.family: Theme.bodyFamily
        font.pixelSize: 16
        font.weight: Font.Medium
    }
    Text {
        visible: note.text !== ""
        width: note.width - 64
        x: 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: note.text
        lineHeight: 1.45
        color: Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 15
    }
}
