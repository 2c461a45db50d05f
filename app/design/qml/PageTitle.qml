import QtQuick
import Orvel.Design

// A page title in the display font with an optional trailing item.
Item {
    id: root
    property string text
    property Component trailing
    property real topGap: 0
    property color textPrimary: Theme.colors.textPrimary
    property string displayFamily: Theme.displayFamily
    implicitHeight: topGap + Math.max(title.implicitHeight, trailingLoader.height)

    Text {
        id: title
        objectName: "pageTitle"
        x: 20
        y: root.topGap + (Math.max(implicitHeight, trailingLoader.height) - implicitHeight) / 2
        width: root.width - 40 - trailingLoader.width
        text: root.text
        textFormat: Text.PlainText
        color: root.textPrimary
        font.family: root.displayFamily
        font.pixelSize: 24
        font.weight: Font.Normal
        lineHeight: 1.25
        wrapMode: Text.Wrap
    }
    Loader {
        id: trailingLoader
        x: root.width - 20 - width
        y: root.topGap
        sourceComponent: root.trailing
    }
}
