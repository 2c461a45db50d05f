import QtQuick
import Orvel.Design
import Orvel.Shell

// The root app: the chain of application-level hosts around the router's pages, outermost first.
Item {
    id: root
    objectName: "appRoot"

    // The light or dark theme of the settings' theme mode.
    Binding {
        target: Theme
        property: "kind"
        value: Shell.themeKind
    }

    AppHost {
        objectName: "SplashOverlay"
        SceneBackdrop {
            objectName: "SceneBackdrop"
            anchors.fill: parent
            kind: Theme.kind
            live: Shell.liveBackground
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
                        AppHost {
                            objectName: "IncomingCallHost"
                            parent: applicationHost.item && applicationHost.item.contentItem ? applicationHost.item.contentItem : applicationHost
                            AppHost {
                                objectName: "VoiceEntryHost"
                                RouterView {
                                    anchors.fill: parent
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
