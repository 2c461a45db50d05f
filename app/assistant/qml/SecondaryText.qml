import QtQuick
import Orvel.Design

// Hints and small lines of an organiser card.
Text {
    width: parent ? parent.width : implicitWidth
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: Theme.colors.textSecondary
    font.family: Theme.bodyFamily
    font.pixelSize: 14
    lineHeight: 1.3
}
