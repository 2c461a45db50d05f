import QtQuick
import Orvel.Design

// The swan mascot: with a label one accessibility node carrying it, without one left out of the tree.
SwanMascotItem {
    property string label: ""

    Accessible.role: Accessible.Graphic
    Accessible.name: label
    Accessible.ignored: label.length === 0
}
