import QtQuick
import Orvel.Design

// A list row that reveals action tiles when swiped: leading ones when dragged right, trailing ones
// when dragged left. Opening one row of a group closes the others.
SwipeActionsRowArea {
    id: root
    default property alias content: holder.data
    property string fontFamily: Theme.bodyFamily
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    clip: true

    component Tile: Rectangle {
        id: tile
        required property var modelData
        required property int index
        property bool leading
        readonly property SwipeAction action: modelData
        objectName: "swipe-" + action.actionId
        width: {
            root.offset
            root.armed
            return root.tileWidth(leading, index)
        }
        height: root.height
        color: action.color
        clip: true
        Accessible.role: Accessible.Button
        Accessible.name: action.label
        MouseArea {
            anchors.fill: parent
            onClicked: root.runAction(tile.leading, tile.index)
        }
        Column {
            width: 76
            spacing: 4
            anchors.verticalCenter: parent.verticalCenter
            x: root.armed ? (tile.leading ? tile.width - width : 0) : (tile.width - width) / 2
            GlyphIcon {
                name: tile.action.icon
                size: 22
                color: "#FFFFFF"
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: tile.action.label
                textFormat: Text.PlainText
                color: "#FFFFFF"
                font.family: root.fontFamily
                font.pixelSize: 12
                font.weight: Font.Medium
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    Row {
        visible: root.offset > 0.5
        height: root.height
        Repeater {
            model: root.leadingActions
            delegate: Tile { leading: true }
        }
    }
    Row {
        visible: root.offset < -0.5
        height: root.height
        x: root.width - root.trailingPanelWidth
        Repeater {
            model: root.trailingActions
            delegate: Tile { leading: false }
        }
    }
    Item {
        id: holder
        width: root.width
        height: root.height
        x: root.offset
        enabled: !root.displaced
    }
}
