import QtQuick
import Orvel.Design

// Drag-to-close body for screens that build their own sheet surface.
DraggableSheetArea {
    id: root
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    Item {
        id: holder
        width: root.width
        height: root.height
        y: root.offset
    }
}
