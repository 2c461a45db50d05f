import QtQuick
import Orvel.Design

// A 1 px line in the divider colour that starts at `inset` from the left edge.
Item {
    property real inset: 86
    implicitHeight: 1
    Rectangle {
        x: parent.inset
        width: Math.max(0, parent.width - parent.inset)
        height: 1
        color: Theme.colors.divider
    }
}
