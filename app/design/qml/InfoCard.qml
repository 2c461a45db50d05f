import QtQuick
import Orvel.Design

// The kit's card: a small heading beside the swan glyph with an optional note at its right, the body,
// and an optional row of link actions under a divider. Highlighted cards carry an accent outline.
Item {
    id: root
    property string heading
    property string note
    property bool highlight: false
    default property alias body: bodyColumn.data
    // LinkButtons; the row and its divider show only when there is at least one.
    property alias actions: actionRow.data
    property color cardSurface: Theme.colors.cardSurface
    property color accent: Theme.colors.accent
    property color divider: Theme.colors.divider
    property color textSecondary: Theme.colors.textSecondary
    property color textMuted: Theme.colors.textMuted
    property string fontFamily: Theme.bodyFamily
    // A repeater among the actions takes no width, so the row shows only for real buttons.
    readonly property bool hasActions: {
        for (let i = 0; i < actionRow.children.length; ++i)
            if (actionRow.children[i].implicitWidth > 0) return true
        return false
    }

    width: parent ? parent.width : implicitWidth
    implicitWidth: 360
    implicitHeight: card.height + 12

    Rectangle {
        id: card
        objectName: "infoCardFrame"
        x: 16
        width: root.width - 32
        height: content.implicitHeight + 28
        radius: 18
        color: root.cardSurface
        border.width: root.highlight ? 1.5 : 0
        border.color: root.accent
        antialiasing: true

        Column {
            id: content
            x: 16
            y: 14
            width: card.width - 32
            spacing: 8
            Item {
                width: parent.width
                height: Math.max(18, headingText.implicitHeight)
                GlyphIcon {
                    id: swan
                    anchors.verticalCenter: parent.verticalCenter
                    name: "swan"
                    size: 16
                    color: root.textSecondary
                }
                Text {
                    id: headingText
                    objectName: "infoCardHeading"
                    anchors.left: swan.right
                    anchors.leftMargin: 6
                    anchors.right: noteText.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.heading
                    textFormat: Text.PlainText
                    color: root.textSecondary
                    font.family: root.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                }
                Text {
                    id: noteText
                    objectName: "infoCardNote"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.note !== ""
                    text: root.note
                    textFormat: Text.PlainText
                    color: root.textMuted
                    font.family: root.fontFamily
                    font.pixelSize: 13
                }
            }
            Column {
                id: bodyColumn
                width: parent.width
                spacing: 2
            }
            Rectangle {
                visible: root.hasActions
                width: parent.width
                height: Theme.divider.thickness
                color: root.divider
            }
            Flow {
                id: actionRow
                objectName: "infoCardActions"
                visible: root.hasActions
                width: parent.width
                height: visible ? implicitHeight : 0
                spacing: 18
            }
        }
    }
}
