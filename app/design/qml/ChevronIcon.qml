import QtQuick
import Orvel.Design

ChevronPainter {
    implicitWidth: 12
    implicitHeight: 12
    color: Theme.signalColors.labelInk
}
