import QtQuick
import Orvel.Design

// A round call control with its label under it: the on and off looks follow `on`; the end button
// is drawn in the call-end colour; `dark` is the style over the video stage.
Item {
    id: control
    property string icon
    property string label
    property bool on: true
    property bool endStyle: false
    property bool dark: false
    property real diameter: 60
    signal pressed()

    implicitWidth: Math.max(diameter, caption.implicitWidth)
    implicitHeight: diameter + 6 + caption.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: label

    Rectangle {
        id: disc
        anchors.horizontalCenter: parent.horizontalCenter
        width: control.diameter
        height: control.diameter
        radius: control.diameter / 2
        color: control.endStyle ? Theme.colors.danger
             : control.on ? (control.dark ? Qt.rgba(1, 1, 1, 0.18) : Theme.colors.cardSurface)
             : (control.dark ? Qt.rgba(1, 1, 1, 0.9) : Theme.colors.textPrimary)
        border.width: control.endStyle || control.dark ? 0 : 1
        border.color: Theme.colors.border
        opacity: tap.pressed ? 0.75 : 1
        GlyphIcon {
            anchors.centerIn: parent
            name: control.icon
            size: 24
            width: 24
            height: 24
            color: control.endStyle ? "white"
                  : control.on ? (control.dark ? "white" : Theme.colors.textPrimary)
                  : (control.dark ? "black" : Theme.colors.pageBackground)
        }
        MouseArea {
            id: tap
            anchors.fill: parent
            onClicked: control.pressed()
        }
    }
    Text {
        id: caption
        anchors.top: disc.bottom
        anchors.topMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        text: control.label
        textFormat: Text.PlainText
        color: control.dark ? "white" : Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 12
    }
}
