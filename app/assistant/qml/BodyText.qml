import QtQuick
import Orvel.Design

// Body text of an organiser card.
Text {
    width: parent ? parent.width : implicitWidth
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: Theme.colors.textPrimary
    font.family: Theme.bodyFamily
    font.pixelSize: 15
    lineHeight: 1.3
}
