import QtQuick
import Orvel.Shell

// The root app: the splash over the chain of application-level hosts (AppChain). The splash alone
// makes the first frame; the chain, with the modules, fonts and pages it needs, is built after it.
Item {
    id: root
    objectName: "appRoot"

    // The splash covers everything below it until the app is ready and its animation has run.
    SplashOverlay {
        objectName: "SplashOverlay"
        anchors.fill: parent
        ready: Shell.splash.ready
        onFinished: Shell.splash.cancelTimer()
        Component.onDestruction: Shell.splash.cancelTimer()
        Loader {
            objectName: "AppChain"
            anchors.fill: parent
            active: Shell.chainReady
            source: "AppChain.qml"
        }
    }
}
