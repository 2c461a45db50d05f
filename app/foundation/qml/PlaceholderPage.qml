import QtQuick
import Orvel.Design

// Stands in for a screen that no area has registered yet.
Item {
    id: page
    objectName: "placeholder:" + screenName
    property string screenName
    property var screenArguments: ({})
    property var pageArguments: ({})

    Text {
        anchors.centerIn: parent
        width: parent.width - 48
        text: page.screenName
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Theme.colors.textMuted
        font.family: Theme.bodyFamily
        font.pixelSize: 16
    }
}
