import QtQuick
import Orvel.Design

// A message the user drags to the left to reply to it; the reply cue grows at the right edge.
SwipeToReplyArea {
    id: root
    default property alias content: holder.data
    property color textPrimary: Theme.scheme.onSurface
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    // Leftward drags anywhere on the message; a `DragWrapper` inside hands over the ones that start
    // on content with taps of its own.
    HorizontalDragWrapper {
        objectName: "replyDrag"
        direction: -1
        receiver: root
        width: root.width
        height: root.height
        Item {
            id: holder
            width: root.width
            height: root.height
            x: root.offset
        }
    }
    // Made while the message is dragged, not for every message at rest.
    Loader {
        active: root.offset < 0
        x: root.width - 12 - 32
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: Rectangle {
            objectName: "replyCue"
            width: 32
            height: 32
            radius: 16
            color: Qt.rgba(root.textPrimary.r, root.textPrimary.g, root.textPrimary.b, 0.08)
            scale: 0.6 + 0.4 * root.cueProgress
            opacity: root.cueProgress
            Text {
                anchors.centerIn: parent
                text: "\u21a9"  // the rounded reply arrow
                font.pixelSize: 18
                color: Qt.rgba(root.textPrimary.r, root.textPrimary.g, root.textPrimary.b, 0.7)
            }
        }
    }
}
