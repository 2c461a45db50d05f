import QtQuick
import Orvel.Design

// A count in the accent colour; "99+" from 100 on.
Text {
    property int count
    text: count >= 100 ? "99+" : String(count)
    textFormat: Text.PlainText
    color: Theme.colors.accent
    font.family: Theme.bodyFamily
    font.pixelSize: 12
    font.weight: Font.Medium
    Accessible.ignored: true
}
