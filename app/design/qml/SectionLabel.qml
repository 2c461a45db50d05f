import QtQuick
import Orvel.Design

// The upper-case label above a group of rows.
Item {
    id: root
    property string text
    property color labelInk: Theme.signalColors.labelInk
    property string fontFamily: Theme.bodyFamily
    implicitWidth: label.implicitWidth + 40
    implicitHeight: label.implicitHeight + 26
    Text {
        id: label
        x: 20
        y: 18
        width: root.width - 40
        text: Kit.upper(root.text)
        textFormat: Text.PlainText
        color: root.labelInk
        font.family: root.fontFamily
        font.pixelSize: 10
        font.weight: Font.Medium
        font.letterSpacing: 2.4
    }
}
