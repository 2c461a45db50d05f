import QtQuick
import Orvel.Design

// A round button at the viewer's edge that pages back or on.
Rectangle {
    id: arrow
    property bool next: true
    property string tip
    signal activated()

    width: 48
    height: 48
    radius: 24
    color: Qt.rgba(0, 0, 0, 0.4)
    Accessible.role: Accessible.Button
    Accessible.name: tip

    ChevronIcon {
        anchors.centerIn: parent
        rotation: arrow.next ? 0 : 180
        color: "white"
    }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: arrow.activated() }
}
