import QtQuick
import Orvel.Design

// A small spaced caption inside a card: upper case, 10 px, 10 above and 4 below.
Item {
    id: root
    property string text
    property color labelInk: Theme.signalColors.labelInk
    property string fontFamily: Theme.bodyFamily
    width: parent ? parent.width : implicitWidth
    implicitWidth: caption.implicitWidth
    implicitHeight: caption.implicitHeight + 14
    Text {
        id: caption
        y: 10
        width: root.width
        text: Kit.upper(root.text)
        textFormat: Text.PlainText
        color: root.labelInk
        font.family: root.fontFamily
        font.pixelSize: 10
        font.weight: Font.Medium
        font.letterSpacing: 2.4
        wrapMode: Text.Wrap
    }
}
