import QtQuick
import Orvel.Design

// A rounded card of rows separated by dividers inset 54 from the left.
Item {
    id: root
    default property alias rows: column.data
    property color cardSurface: "#B8FFFCF9"  // stand-ins until the theme is bound
    property color divider: "#121C1B1A"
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
            dividerHeight: 1
        }
        Repeater {
            model: column.dividerPositions
            delegate: Rectangle {
                required property real modelData
                objectName: "cardDivider"
                x: 54
                y: modelData
                width: card.width - 54
                height: 1
                color: root.divider
            }
        }
    }
}
