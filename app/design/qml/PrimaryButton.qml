import QtQuick
import Orvel.Design

// The main action of a form: a full-width, accent-coloured label row 52 high. Busy shows only a ring;
// without an action, or while busy, it is drawn at half opacity and takes no input.
Item {
    id: root
    property string label
    property var action
    property string icon
    property bool busy: false
    property color accent: Theme.colors.accent
    property string fontFamily: Theme.bodyFamily
    readonly property bool enabledForInput: tap.interactive

    implicitWidth: row.implicitWidth
    implicitHeight: 52
    opacity: tap.interactive ? 1.0 : 0.5
    Behavior on opacity { NumberAnimation { duration: 150 } }

    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.focusable: tap.interactive

    Pressable {
        id: tap
        anchors.fill: parent
        action: root.action
        busy: root.busy
    }

    BusyRing {
        objectName: "busyRing"
        visible: root.busy
        anchors.centerIn: parent
        width: 18
        height: 18
        strokeWidth: 2
        color: root.accent
        RotationAnimator on rotation {
            running: root.busy
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }

    Row {
        id: row
        objectName: "labelRow"
        visible: !root.busy
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width)
        spacing: 8
        GlyphIcon {
            visible: root.icon !== ""
            name: root.icon
            size: 22
            color: root.accent
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: text
            objectName: "buttonLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - (root.icon !== "" ? 30 : 0))
            text: root.label
            textFormat: Text.PlainText
            color: root.accent
            font.family: root.fontFamily
            font.pixelSize: 17
            font.weight: Font.Medium
            font.underline: tap.highlight && tap.interactive
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            Accessible.ignored: true
        }
    }

    FocusRing { shown: tap.focused }
}
