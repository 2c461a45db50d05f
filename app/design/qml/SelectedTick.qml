import QtQuick
import Orvel.Design

// Marks the chosen row of a choice list.
TickPainter {
    property real size: 20
    implicitWidth: size
    implicitHeight: size
    colour: "#8E3F2A"  // the accent; stand-in until the theme is bound
    Accessible.role: Accessible.StaticText
    Accessible.name: Kit.selectedTickLabel()
}
