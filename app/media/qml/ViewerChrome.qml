import QtQuick

// A bar of the viewer: translucent black, fading in 160 ms, taking no input while faded out.
Rectangle {
    property bool shown: true
    color: Qt.rgba(0, 0, 0, 0.38)
    opacity: shown ? 1 : 0
    enabled: shown
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 160 } }
}
