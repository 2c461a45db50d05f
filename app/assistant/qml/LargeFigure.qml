import QtQuick
import Orvel.Design

// The one headline number of an organiser card, in the display font.
Text {
    width: parent ? parent.width : implicitWidth
    textFormat: Text.PlainText
    color: Theme.colors.textPrimary
    font.family: Theme.displayFamily
    font.pixelSize: 34
    lineHeight: 1.1
    elide: Text.ElideRight
}
