import QtQuick
import Orvel.Shell

// The four tab branches side by side; only the current one shows, the others keep their state. A
// branch is built when it is first shown.
Item {
    id: tabShell
    Repeater {
        model: Shell.home.tabScreens
        delegate: ScreenLoader {
            required property string modelData
            required property int index
            objectName: "branch-" + index
            width: tabShell.width
            height: tabShell.height
            readonly property bool current: index === Shell.home.currentIndex
            property bool opened: false
            onCurrentChanged: if (current) opened = true
            Component.onCompleted: if (current) opened = true
            screen: opened ? modelData : ""
            visible: current
            enabled: visible
        }
    }
}
