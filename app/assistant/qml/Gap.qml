import QtQuick

// Vertical space between the parts of a card.
Item {
    property int size: 8
    width: 1
    height: size
}
