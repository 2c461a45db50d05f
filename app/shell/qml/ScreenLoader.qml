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
    // The name, key and arguments often change on one signal in no fixed order: a changed screen or
    // key drops the old screen at once and builds the new one after all of them have settled, so
    // it never starts with the arguments of the one before.
    property bool settled: true
    property bool completed: false
    Component.onCompleted: completed = true
    onKeyChanged: unsettle()
    onScreenChanged: unsettle()
    function unsettle() {
        if (!completed || !settled) return
        settled = false
        Qt.callLater(() => loader.settled = true)
    }

    sourceComponent: settled && screen !== "" ? Shell.screens.component(screen) : null
    onLoaded: {
        if ("screenName" in item) item.screenName = loader.screen
        if ("screenArguments" in item) item.screenArguments = Qt.binding(() => loader.screenArguments)
        if ("pageArguments" in item) item.pageArguments = Qt.binding(() => loader.pageArguments)
    }
}
