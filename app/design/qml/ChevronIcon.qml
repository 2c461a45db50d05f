import QtQuick
import Orvel.Design

ChevronPainter {
    implicitWidth: 12
    implicitHeight: 12
    colour: Theme.signalColors.labelInk
}
