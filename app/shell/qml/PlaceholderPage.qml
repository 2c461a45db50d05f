import QtQuick
import Orvel.Design
import Orvel.Shell

// Stands in for a screen that is not built yet: its own title and a plain notice; when it was pushed
// over another page, a link back.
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
        place: Shell.language !== "" ? Shell.placeholderBack() : ""
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 8

        Text {
            objectName: "placeholderTitle"
            width: parent.width
            visible: text !== ""
            text: Shell.language !== "" ? Shell.placeholderTitle(page.screenName) : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.colors.textPrimary
            font.family: Theme.displayFamily
            font.pixelSize: 20
        }
        Text {
            objectName: "placeholderBody"
            width: parent.width
            text: Shell.language !== "" ? Shell.placeholderBody() : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 16
        }
    }
}
