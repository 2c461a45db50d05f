import QtQuick
import Orvel.Design
import Orvel.Shell

// The chain of application-level hosts below the splash, outermost first, around the router's pages.
// The root app builds it once the splash's first frame is on screen.
SceneBackdrop {
    objectName: "SceneBackdrop"
    kind: Theme.kind
    live: Shell.liveBackground

    // The light or dark theme of the settings' theme mode.
    Binding {
        target: Theme
        property: "kind"
        value: Shell.themeKind
    }

    AppHost {
        objectName: "NotificationRouter"
        AppHost {
            objectName: "CrashUploadHost"
            AppHost {
                objectName: "DesktopShell"
                // The host an area provides here (the chats' offline banner); the rest of the
                // chain goes into its contentItem.
                Loader {
                    id: applicationHost
                    objectName: "ApplicationHost"
                    anchors.fill: parent
                    sourceComponent: Shell.screens.has("ApplicationHost") ? Shell.screens.component("ApplicationHost") : null
                }
                // The call host an area provides (the calls area's); the voice host and the
                // pages go into its contentItem.
                Loader {
                    id: incomingCallHost
                    objectName: "IncomingCallHost"
                    parent: applicationHost.item && applicationHost.item.contentItem ? applicationHost.item.contentItem : applicationHost
                    anchors.fill: parent
                    sourceComponent: Shell.screens.has("IncomingCallHost") ? Shell.screens.component("IncomingCallHost") : null
                }
                AppHost {
                    objectName: "VoiceEntryHost"
                    parent: incomingCallHost.item && incomingCallHost.item.contentItem ? incomingCallHost.item.contentItem : incomingCallHost
                    // Every page, sheet and dialog of the router has a snack host above it.
                    SnackHost {
                        objectName: "rootSnackHost"
                        anchors.fill: parent
                        RouterView {
                            id: routerView
                            anchors.fill: parent
                        }
                        Connections {
                            target: Shell
                            function onNotice(text) { Kit.showSnack(routerView, text) }
                        }
                    }
                    // The voice strip an area provides, over every page.
                    Loader {
                        objectName: "VoiceEntryStrip"
                        anchors.fill: parent
                        z: 1
                        sourceComponent: Shell.screens.has("VoiceEntryStrip") ? Shell.screens.component("VoiceEntryStrip") : null
                    }
                }
            }
        }
    }
}
