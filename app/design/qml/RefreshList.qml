import QtQuick
import Orvel.Design

// Pull to refresh around a list (its first child). `refresh` is called when a pull from the top is
// released far enough; the indicator stays until what it returns has finished.
RefreshArea {
    id: root
    property real edgeOffset: 0
    property color accentBright: Theme.scheme.primary
    property color pageBackground: Theme.scheme.surface
    default property alias content: holder.data
    readonly property Flickable list: holder.children.length > 0 ? holder.children[0] : null

    Item {
        id: holder
        anchors.fill: parent
    }

    Connections {
        target: root.list
        function onDraggingChanged() {
            if (root.list.dragging) root.model.pressed(root.list.atYBeginning)
            else root.model.released()
        }
        function onContentYChanged() {
            if (root.list.dragging) root.model.pulled(root.list.originY - root.list.contentY)
        }
    }

    Rectangle {
        id: indicator
        objectName: "refreshIndicator"
        z: 10
        width: 40
        height: 40
        radius: 20
        color: root.pageBackground
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.model.refreshing || root.model.pull > 0
        y: root.edgeOffset + (root.model.refreshing ? root.displacement
                                                     : Math.min(root.model.pull, root.displacement * 1.5)) - height
        BusyRing {
            anchors.centerIn: parent
            width: 22
            height: 22
            strokeWidth: 2.2
            color: root.accentBright
            opacity: root.model.refreshing || root.model.armed ? 1 : 0.5
            RotationAnimator on rotation {
                running: root.model.refreshing
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
            }
        }
    }
}
