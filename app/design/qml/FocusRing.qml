import QtQuick
import Orvel.Design

// The ring around a control that the keyboard reached (Tab): 2 px of the accent colour just outside
// the control's box. Place it inside the control, last, with `shown` bound to its Pressable's focus.
Rectangle {
    property bool shown: false
    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    radius: 10
    color: "transparent"
    border.width: 2
    border.color: Theme.colors.accent
    visible: shown
    Accessible.ignored: true
}
