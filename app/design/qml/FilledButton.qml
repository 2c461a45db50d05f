import QtQuick
import Orvel.Design

// A filled accent button across its width, 48 high, with the label in the surface colour.
Rectangle {
    id: root
    property string label
    property var action
    readonly property bool enabledForInput: tap.interactive

    implicitHeight: 48
    radius: 24
    color: Theme.colors.accent
    opacity: tap.interactive ? (tap.highlight ? 0.8 : 1.0) : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: root.label

    Text {
        objectName: "buttonLabel"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 24)
        text: root.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.colors.solidSurface
        font.family: Theme.bodyFamily
        font.pixelSize: 17
        font.weight: Font.Medium
        Accessible.ignored: true
    }
    Pressable {
        id: tap
        anchors.fill: parent
        action: root.action
    }

    FocusRing { shown: tap.focused; radius: 27 }
}
