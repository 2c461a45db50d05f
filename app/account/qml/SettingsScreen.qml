import QtQuick
import Orvel.Design
import Orvel.Core
import Orvel.Account

// The settings list ("/settings"): devices, on-device AI, the choice sheets, the outbox count, licences.
FormPage {
    id: screen
    property alias model: settings
    title: settings.texts.title
    back: settings.texts.back

    SettingsModel { id: settings }

    function openSheet(component, fullHeight) {
        return Kit.showSheet(screen, component, { showHandle: true, fullHeight: fullHeight,
                                                  backgroundColor: "pageBackground",
                                                  properties: { model: settings } })
    }

    Component {
        id: languageSheet
        LanguageSheet {}
    }
    Component {
        id: appearanceSheet
        AppearanceSheet {}
    }
    Component {
        id: licencesPage
        LicencesPage {}
    }

    GroupedCard {
        width: parent.width
        ListRow {
            objectName: "devices"
            icon: "shield"
            title: settings.texts.devices
            chevron: true
            action: () => settings.pushRoute("/devices")
        }
        ListRow {
            objectName: "link-computer"
            icon: "qr"
            title: settings.texts.connectComputer
            chevron: true
            action: () => settings.pushRoute("/link")
        }
        ListRow {
            objectName: "privacy"
            icon: "lock"
            title: settings.texts.privacy
            chevron: true
            action: () => Kit.showComingSoon(screen, settings.texts.privacy)
        }
        // The assistant's memory row, from the area that keeps the memory.
        Loader {
            width: parent.width
            active: Slots.has("MemorySettingsRow")
            visible: active
            sourceComponent: active ? Slots.component("MemorySettingsRow") : null
        }
        ListRow {
            objectName: "notifications"
            icon: "bell"
            title: settings.texts.notifications
            chevron: true
            action: () => Kit.showComingSoon(screen, settings.texts.notifications)
        }
    }
    Item { width: 1; height: 16 }
    GroupedCard {
        width: parent.width
        ListRow {
            objectName: "ondevice"
            icon: "swan"
            title: settings.texts.onDevice
            value: settings.onDeviceValue
            chevron: true
            action: () => settings.pushRoute("/ondevice")
        }
        AssistantVoiceTile {}
        ListRow {
            objectName: "chats-folders"
            icon: "chats"
            title: settings.texts.chatsFolders
            chevron: true
            action: () => Kit.showComingSoon(screen, settings.texts.folders)
        }
        StorageCacheTile {}
        ListRow {
            objectName: "work-mode"
            icon: "bag"
            title: settings.texts.workMode
            value: settings.texts.workModeHint
            chevron: true
            action: () => Kit.showComingSoon(screen, settings.texts.workMode)
        }
        ListRow {
            objectName: "theme"
            icon: "moon"
            title: settings.texts.appearance
            value: settings.themeValue
            chevron: true
            action: () => screen.openSheet(appearanceSheet, true)
        }
        ListRow {
            objectName: "language"
            icon: "globe"
            title: settings.texts.language
            value: settings.languageValue
            chevron: true
            action: () => screen.openSheet(languageSheet, false)
        }
        ListRow {
            objectName: "transfer"
            icon: "share"
            title: settings.texts.transfer
            chevron: true
            action: () => Kit.showComingSoon(screen, settings.texts.transferFeature)
        }
    }
    Item { width: 1; height: 16 }
    Loader {
        width: parent.width
        // The desktop block belongs to the shell, which registers it when it runs.
        active: Slots.has("DesktopSettings")
        sourceComponent: active ? Slots.component("DesktopSettings") : null
    }
    Item { width: 1; height: 16 }
    GroupedCard {
        width: parent.width
        ListRow {
            objectName: "outbox"
            icon: "clock"
            title: settings.texts.waiting
            subtitle: settings.outboxSubtitle
            value: String(settings.outboxCount)
        }
    }
    Item { width: 1; height: 16 }
    GroupedCard {
        width: parent.width
        ListRow {
            objectName: "about-licenses"
            icon: "file"
            title: settings.texts.about
            value: settings.texts.licences
            chevron: true
            action: () => {
                const navigator = Kit.navigatorOf(screen)
                if (navigator) navigator.pushPage(licencesPage)
            }
        }
    }
    Item { width: 1; height: 16 }
    GroupedCard {
        width: parent.width
        ListRow {
            objectName: "verify"
            title: settings.texts.verify
            chevron: true
            trailing: Component { VerifiedBadge { size: 20 } }
            action: () => Kit.showComingSoon(screen, settings.texts.blueCheck)
        }
    }
}
