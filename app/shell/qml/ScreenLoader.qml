import QtQuick
import Orvel.Shell

// Shows one screen of the registry with its arguments.
Loader {
    id: loader
    property string screen
    property var screenArguments: ({})
    property var pageArguments: ({})
    // A new key builds the screen afresh.
    property string key
    onKeyChanged: if (active) { active = false; active = true }

    sourceComponent: screen !== "" ? Shell.screens.component(screen) : null
    onLoaded: {
        if ("screenName" in item) item.screenName = loader.screen
        if ("screenArguments" in item) item.screenArguments = Qt.binding(() => loader.screenArguments)
        if ("pageArguments" in item) item.pageArguments = Qt.binding(() => loader.pageArguments)
    }
}
