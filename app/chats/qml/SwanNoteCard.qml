import QtQuick
import Orvel.Design

// A note card headed by a small swan: title, optional meta text, the body and a row of actions under
// a divider. Highlighted cards carry a thin green border. The body is a component or the items
// declared inside the card, one under another.
Item {
    id: card
    property string title
    property string metaText
    property bool highlighted: false
    property alias body: bodySlot.sourceComponent
    default property alias content: bodyColumn.data
    property list<Item> actions

    implicitHeight: column.implicitHeight + 32

    Rectangle {
        anchors.fill: surface
        anchors.topMargin: 1
        anchors.bottomMargin: -1
        radius: 16
        color: Qt.rgba(0.04, 0.04, 0.04, 0.06)
    }
    Rectangle {
        id: surface
        objectName: "note-surface"
        anchors.fill: parent
        radius: 16
        color: Theme.colors.cardSurface
        border.width: card.highlighted ? 1 : 0
        border.color: Qt.rgba(Theme.signalColors.positive.r, Theme.signalColors.positive.g,
                              Theme.signalColors.positive.b, 0.45)
    }
    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        Row {
            width: parent.width
            spacing: 7
            SwanMascot {
                objectName: "note-swan"
                anchors.verticalCenter: parent.verticalCenter
                size: 18
                width: 18
                height: 18
                mode: SwanMode.Still
                color: Theme.scene.mutedSwanColor
            }
            Text {
                objectName: "note-title"
                width: parent.width - 25 - (meta.visible ? meta.implicitWidth + 7 : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.signalColors.positive
                font.family: Theme.bodyFamily
                font.pixelSize: 14  // 13.5: Qt sizes text in whole pixels
                font.weight: Font.Medium
            }
            Text {
                id: meta
                visible: card.metaText !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: card.metaText
                textFormat: Text.PlainText
                color: Theme.colors.textMuted
                font.family: Theme.bodyFamily
                font.pixelSize: 13
            }
        }
        Item { width: 1; height: 7 }
        Column {
            id: bodyColumn
            objectName: "note-body"
            width: parent.width
            Loader {
                id: bodySlot
                width: parent.width
                active: sourceComponent !== null
                visible: active
            }
        }
        Item { visible: card.actions.length > 0; width: 1; height: 12 }
        Rectangle {
            visible: card.actions.length > 0
            width: parent.width
            height: 1
            color: Theme.colors.divider
        }
        Item { visible: card.actions.length > 0; width: 1; height: 8 }
        Flow {
            objectName: "note-actions"
            visible: card.actions.length > 0
            width: parent.width
            spacing: 20
            children: card.actions
        }
    }
}
