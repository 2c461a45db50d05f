import QtQuick
import Orvel.Design

// A control dragged upward to trigger it; with `gestureEnabled` false it is just its child.
SlideHandleArea {
    id: root
    default property alias content: holder.data
    property bool gestureEnabled: true
    active: gestureEnabled
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    Item {
        id: holder
        width: root.width
        height: root.height
        y: root.offset
    }
}
