import QtQuick
import Orvel.Design

// Every secondary action and text link: the label centred in a box at least 44 high, underlined while
// highlighted. Without an action it does nothing and shows no pressed state.
Item {
    id: root
    property string label
    property var action
    property bool secondary: false
    property var color
    property color accent: Theme.colors.accent
    property color textSecondary: Theme.colors.textSecondary
    property string fontFamily: Theme.bodyFamily
    readonly property color inkColor: Kit.linkColor(root.color, root.secondary, root.accent, root.textSecondary)

    implicitWidth: text.implicitWidth
    implicitHeight: Math.max(44, text.implicitHeight)
    Accessible.role: Accessible.Button
    Accessible.name: root.label

    Pressable {
        id: tap
        anchors.fill: parent
        action: root.action
    }

    Text {
        id: text
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width)
        text: root.label
        textFormat: Text.PlainText
        color: root.inkColor
        font.family: root.fontFamily
        font.pixelSize: 16  // 15.5: Qt sizes text in whole pixels
        font.weight: Font.Medium
        font.underline: tap.highlight
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        Accessible.ignored: true
    }

    FocusRing { shown: tap.focused; anchors.leftMargin: -8; anchors.rightMargin: -8 }
}
