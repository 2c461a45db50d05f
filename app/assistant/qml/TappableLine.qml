import QtQuick
import Orvel.Design

// A body line that takes taps.
Item {
    id: root
    property alias text: label.text
    property var action
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(36, label.implicitHeight + 12)
    Accessible.role: Accessible.Button
    Accessible.name: label.text
    Pressable {
        id: tap
        anchors.fill: parent
        action: root.action
    }
    BodyText {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        width: root.width
        font.underline: tap.highlight
    }
}
