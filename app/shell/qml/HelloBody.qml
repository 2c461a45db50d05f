import QtQuick
import Orvel.Design

// A step's lead text.
Text {
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: Theme.colors.textSecondary
    font.family: Theme.bodyFamily
    font.pixelSize: 16
    lineHeightMode: Text.ProportionalHeight
    lineHeight: 1.5
}
