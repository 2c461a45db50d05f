import QtQuick
import Orvel.Shell

// The four tab branches side by side; only the current one shows, the others keep their state.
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
            screen: modelData
            visible: index === Shell.home.currentIndex
            enabled: visible
        }
    }
}
