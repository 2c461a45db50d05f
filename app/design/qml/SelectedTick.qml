import QtQuick
import Orvel.Design

// Marks the chosen row of a choice list.
TickPainter {
    property real size: 20
    implicitWidth: size
    implicitHeight: size
    color: Theme.colors.accent
    Accessible.role: Accessible.StaticText
    Accessible.name: Kit.selectedTickLabel()
}
