import QtQuick
import Orvel.Core
import Orvel.Design
import Orvel.Chats

// The top of the chats tab: on narrow layouts the brand bar with "Ask Orvel", search and the profile
// chip; the title with the new-chat button; the search field while it is open (always on wide
// layouts); a 4 px gap and the folder bar.
Column {
    id: header
    required property ChatListModel model
    // Down in the search field.
    signal enterList()

    width: parent ? parent.width : 0
    ProfileEntryModel { id: profile }

    Item { width: 1; height: header.model.wide ? 18 : 2 }
    BrandHeaderBar {
        visible: !header.model.wide
        x: 16
        width: header.width - 32
        HeaderIconButton {
            objectName: "header-orvel"
            visible: header.model.showsAskOrvel
            glyph: "mic"
            size: 24
            label: header.model.texts.askOrvel
            onTapped: {
                const notice = header.model.askAssistant()
                if (notice !== "") Kit.showSnack(header, notice)
            }
        }
        HeaderIconButton {
            objectName: "header-search"
            glyph: "search"
            size: 24
            label: header.model.texts.search
            onTapped: header.model.toggleSearch()
        }
        ProfileEntry {
            objectName: "header-profile"
            profileName: profile.profileName
            onTapped: profile.openProfile()
        }
    }
    PageTitle {
        width: header.width
        text: header.model.texts.title
        trailing: Component {
            Item {
                objectName: "new-chat"
                width: 44
                height: 44
                Accessible.role: Accessible.Button
                Accessible.name: header.model.texts.newChat
                GlyphIcon {
                    anchors.centerIn: parent
                    name: "edit"
                    size: 20
                    width: 20
                    height: 20
                    color: Theme.colors.accent
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: header.model.newChat()
                }
            }
        }
    }
    Item {
        readonly property bool open: header.model.wide || header.model.searchOpen
        visible: open
        width: header.width
        height: open ? search.height + 8 : 0
        SearchField {
            id: search
            objectName: "chats-search"
            visible: parent.open
            x: 16
            y: 8
            width: parent.width - 32
            hint: header.model.texts.search
            onChanged: text => header.model.setSearchText(text)
            onDownPressed: header.enterList()
            onVisibleChanged: {
                if (!visible) { text = ""; return }
                text = header.model.searchText
                if (!header.model.wide) input.forceActiveFocus()
            }
            Component.onCompleted: if (visible) text = header.model.searchText
            // A search cleared elsewhere (Esc) clears the field.
            Connections {
                target: header.model
                function onViewChanged() {
                    if (search.visible && search.text !== header.model.searchText) search.text = header.model.searchText
                }
            }
        }
    }
    Item { width: 1; height: 4 }
    TabHeaderBar {
        id: folderBar
        objectName: "chat-folders"
        x: 16
        width: header.width - 32
        items: header.model.folders
        selectedIndex: header.model.folder
        Component.onCompleted: folderBar.onSelect = function(index) { header.model.selectFolder(index) }
    }
}
