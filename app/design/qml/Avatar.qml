import QtQuick
import Orvel.Design

// Initials on a gradient picked from the id, as a circle or a rounded square; the assistant shows the
// swan instead.
Item {
    id: root
    property string name
    property string avatarId
    property real size: 48
    property bool square: false
    property var gradient  // optional [first, second]
    readonly property bool hasGradient: gradient !== undefined && gradient !== null && gradient.length === 2
    readonly property bool showsSwan: Kit.avatarShowsSwan(name, avatarId, hasGradient)
    readonly property var colors: hasGradient ? gradient : Kit.avatarGradient(avatarId)
    property string fontFamily: Theme.bodyFamily
    implicitWidth: size
    implicitHeight: size

    SwanLogo {
        objectName: "avatarSwan"
        visible: root.showsSwan
        anchors.centerIn: parent
        size: root.size * 0.92
    }

    AvatarFill {
        objectName: "avatarFill"
        visible: !root.showsSwan
        anchors.fill: parent
        radius: Kit.avatarRadius(root.size, root.square)
        first: root.colors[0]
        second: root.colors[1]
        Text {
            objectName: "avatarInitials"
            anchors.centerIn: parent
            text: Kit.initials(root.name)
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.family: root.fontFamily
            font.weight: Font.Medium
            font.pixelSize: Math.max(1, Kit.avatarFontSize(root.size))
            lineHeight: 1.0
        }
    }
}
