import QtQuick
import Orvel.Design

// A rounded single-line search input with a leading glyph.
Rectangle {
    id: field
    property string hint
    property alias text: input.text
    property alias input: input
    signal changed(string text)
    // The Down key: the owner moves on into what the search filters.
    signal downPressed()

    height: 42
    radius: 13
    color: Qt.rgba(Theme.colors.textPrimary.r, Theme.colors.textPrimary.g, Theme.colors.textPrimary.b, 0.055)
    border.width: input.activeFocus ? 1 : 0
    border.color: Qt.rgba(Theme.colors.accent.r, Theme.colors.accent.g, Theme.colors.accent.b, 0.5)

    GlyphIcon {
        id: glyph
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 18
        width: 18
        height: 18
        color: Theme.colors.textMuted
    }
    TextInput {
        id: input
        anchors.left: glyph.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.colors.textPrimary
        font.family: Theme.bodyFamily
        font.pixelSize: 16
        clip: true
        onTextEdited: field.changed(text)
        Keys.onDownPressed: field.downPressed()
        Accessible.name: hintText.text
    }
    Text {
        id: hintText
        objectName: "hint"
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text.length === 0
        text: field.hint !== "" ? field.hint : Kit.texts.search
        textFormat: Text.PlainText
        color: Theme.colors.textMuted
        font: input.font
    }
}
