import QtQuick
import Orvel.Design

ChevronPainter {
    implicitWidth: 12
    implicitHeight: 12
    colour: "#5E5852"  // the label ink; stand-in until the theme is bound
}
