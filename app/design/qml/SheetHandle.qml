import QtQuick
import Orvel.Design

// The drag handle on top of a sheet: a pill 36 x 4, 8 above and 4 below.
Item {
    id: root
    property color textPrimary: Theme.scheme.onSurface
    implicitWidth: 36
    implicitHeight: 16
    Rectangle {
        y: 8
        width: 36
        height: 4
        radius: 2
        color: Qt.rgba(root.textPrimary.r, root.textPrimary.g, root.textPrimary.b, 0.18)
    }
}
