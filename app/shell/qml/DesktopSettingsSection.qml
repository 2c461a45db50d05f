import QtQuick
import Orvel.Design
import Orvel.Shell

// The desktop block of the settings screen: launch at startup and the shortcuts help.
GroupedCard {
    id: section
    objectName: "desktopSettings"
    // Asks the host for the current state each time the section is created.
    property DesktopSettingsModel model: DesktopSettingsModel {}

    ListRow {
        objectName: "autostartRow"
        icon: "clock"
        title: section.model.autostartTitle
        subtitle: section.model.autostartSubtitle
        trailing: Component {
            LinkButton {
                objectName: "autostartToggle"
                label: section.model.autostartAction
                secondary: !section.model.autostartActionIsAccent
                action: () => section.model.toggleAutostart()
            }
        }
    }
    ListRow {
        objectName: "shortcutsRow"
        icon: "chats"
        title: section.model.shortcutsTitle
        chevron: true
        action: () => Kit.showDialog(section, shortcutsDialog, { model: section.model })
    }

    Component {
        id: shortcutsDialog
        ShortcutsDialog {}
    }
}
