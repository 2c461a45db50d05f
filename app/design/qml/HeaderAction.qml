import QtQuick
import Orvel.Design

// A small action with a glyph: one extra action of a tab header, or a send button. The label is what
// assistive technology reads; the tap area is 44 x 44 with the glyph in the accent colour.
Item {
    id: root
    property string glyph
    property string label
    property var action
    property int glyphSize: 22
    property color accent: Theme.colors.accent
    property color disabledColor: Theme.colors.textMuted
    readonly property bool enabledAction: !!root.action

    implicitWidth: 44
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: root.label

    Pressable {
        id: tap
        anchors.fill: parent
        action: root.action
    }
    GlyphIcon {
        anchors.centerIn: parent
        name: root.glyph
        size: root.glyphSize
        color: root.enabledAction ? root.accent : root.disabledColor
        opacity: tap.highlight ? 0.7 : 1
    }

    FocusRing { shown: tap.focused }
}
