import QtQuick

// One application-level host of the root chain that shows its child unchanged.
Item {
    anchors.fill: parent
}
