import QtQuick
import Orvel.Design

// A rounded card of rows separated by dividers inset 54 from the left.
Item {
    id: root
    default property alias rows: column.data
    property color cardSurface: Theme.colors.cardSurface
    property color divider: Theme.colors.divider
    implicitHeight: column.implicitHeight

    Rectangle {
        id: card
        x: 16
        width: root.width - 32
        height: root.height
        radius: 16
        color: root.cardSurface
        clip: true
        antialiasing: true

        DividedColumn {
            id: column
            width: parent.width
            height: implicitHeight
            dividerHeight: Theme.divider.space
        }
        Repeater {
            model: column.dividerPositions
            delegate: Rectangle {
                required property real modelData
                objectName: "cardDivider"
                x: 54
                y: modelData
                width: card.width - 54
                height: Theme.divider.thickness
                color: root.divider
            }
        }
    }
}
