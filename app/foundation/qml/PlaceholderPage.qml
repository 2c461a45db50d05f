import QtQuick
import Orvel.Design
import Orvel.Foundation

// Stands in for a screen that no area has registered yet: says so plainly and, when it was pushed,
// leads back.
Item {
    id: page
    objectName: "placeholder:" + screenName
    property string screenName
    property var screenArguments: ({})
    property var pageArguments: ({})
    // Read once: a placeholder pushed over another page can go back to it.
    readonly property bool pushed: { const stack = Kit.navigatorOf(page); return stack !== null && stack.canPop() }

    BackLink {
        objectName: "placeholderBack"
        visible: page.pushed
        y: 8
        place: Shell.texts.back
    }
    Text {
        objectName: "placeholderText"
        anchors.centerIn: parent
        width: parent.width - 48
        text: Shell.texts.notInEdition
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Theme.colors.textMuted
        font.family: Theme.bodyFamily
        font.pixelSize: 16
    }
}
