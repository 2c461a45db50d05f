import QtQuick
import Orvel.Design

// A glyph in a 44 by 44 tap area.
Item {
    id: button
    property string glyph
    property real size: 24
    property string label
    signal tapped()

    width: 44
    height: 44
    Accessible.role: Accessible.Button
    Accessible.name: label

    GlyphIcon {
        anchors.centerIn: parent
        name: button.glyph
        size: button.size
        width: button.size
        height: button.size
        color: Theme.colors.textSecondary
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.tapped()
    }
}
