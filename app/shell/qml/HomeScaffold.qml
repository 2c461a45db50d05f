import QtQuick
import Orvel.Design
import Orvel.Shell

// The frame around the four tabs: one tab over the bottom bar below 840, the rail, the list column,
// the chat pane and (from 1440) the assistant side panel above.
Item {
    id: scaffold
    objectName: "homeScaffold"
    property string screenName
    property var screenArguments: ({})
    readonly property var home: Shell.home
    readonly property bool wide: home.wide

    onWidthChanged: home.width = width
    Component.onCompleted: home.width = width

    // One tab shell, moved between the layouts so the branches keep their state.
    TabShell {
        id: tabShell
        parent: scaffold.wide ? listColumn : pager.content
        anchors.fill: parent
    }

    Item {
        id: narrowLayout
        objectName: "narrowLayout"
        anchors.fill: parent
        visible: !scaffold.wide
        enabled: visible

        SwipePager {
            id: pager
            objectName: "swipePager"
            anchors.fill: parent
            currentIndex: scaffold.home.currentIndex
            pageCount: 4
            onChanged: index => scaffold.home.switchTab(index)
        }
        BottomTabBar {
            objectName: "bottomTabBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            tabs: scaffold.home.tabs
            currentIndex: scaffold.home.currentIndex
            onSelect: index => scaffold.home.switchTab(index)
        }
    }

    Row {
        id: wideLayout
        objectName: "wideLayout"
        anchors.fill: parent
        visible: scaffold.wide
        enabled: visible

        SideNavRail {
            objectName: "sideNavRail"
            width: scaffold.home.railWidth
            height: parent.height
            tabs: scaffold.home.tabs
            currentIndex: scaffold.home.currentIndex
            settingsLabel: scaffold.home.settingsLabel
            profileLabel: scaffold.home.profileLabel
            profileName: scaffold.home.profileName
            onSelect: index => scaffold.home.switchTab(index)
            onOpenSettings: scaffold.home.openSettings()
            onOpenProfile: scaffold.home.openProfile()
        }
        ContentInsetScope {
            id: listColumn
            objectName: "listColumn"
            width: scaffold.home.listColumnWidth
            height: parent.height
        }
        Rectangle {
            width: 1
            height: parent.height
            color: Theme.colors.divider
        }
        Item {
            id: chatPane
            objectName: "chatPane"
            width: Math.max(0, wideLayout.width - scaffold.home.railWidth - scaffold.home.listColumnWidth - 1
                            - (scaffold.home.sidePanelVisible ? scaffold.home.sidePanelWidth + 1 : 0))
            height: parent.height
            ScreenLoader {
                anchors.fill: parent
                readonly property string pane: scaffold.home.chatPane
                screen: pane === "empty" ? "EmptyChatPane" : pane === "assistant" ? "AssistantChatScreen" : "ChatScreen"
                key: scaffold.home.openChatId
                screenArguments: ({ chatId: scaffold.home.openChatId, key: scaffold.home.openChatId, embedded: true })
            }
        }
        Rectangle {
            visible: scaffold.home.sidePanelVisible
            width: 1
            height: parent.height
            color: Theme.colors.divider
        }
        Item {
            objectName: "sidePanel"
            visible: scaffold.home.sidePanelVisible
            width: scaffold.home.sidePanelWidth
            height: parent.height
            ScreenLoader {
                anchors.fill: parent
                active: parent.visible
                screen: "AssistantChatScreen"
                screenArguments: ({ chatId: "orvel", key: "orvel-panel", embedded: true })
            }
        }
    }
}
