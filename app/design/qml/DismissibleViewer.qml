import QtQuick
import Orvel.Design

// A full-screen viewer closed by dragging it up or down: the child moves and shrinks and the backdrop
// fades. With `gestureEnabled` false it only draws.
DismissibleViewerArea {
    id: root
    default property alias content: holder.data
    property var backdrop
    property bool gestureEnabled: true
    active: gestureEnabled

    Rectangle {
        anchors.fill: parent
        visible: root.backdrop !== undefined && root.backdrop !== null
        color: visible ? root.backdrop : "transparent"
        opacity: root.backdropOpacity
    }
    Item {
        id: holder
        width: root.width
        height: root.height
        y: root.offset
        scale: root.childScale
    }
}
