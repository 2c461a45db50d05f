import QtQuick
import Orvel.Design

// A step title in the display font.
Text {
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: Theme.colors.textPrimary
    font.family: Theme.displayFamily
    font.pixelSize: 28
    lineHeightMode: Text.ProportionalHeight
    lineHeight: 1.2
}
