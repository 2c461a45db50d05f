import QtQuick
import Orvel.Design
import Orvel.Account

// The contacts with a search, and the ways into a direct chat ("/contacts").
Rectangle {
    id: screen
    property alias model: contacts
    color: Theme.colors.pageBackground

    ContactsModel {
        id: contacts
        wideLayout: Kit.isWideLayout(screen)
    }

    function ask(component, then) {
        const route = Kit.showDialog(screen, component, {})
        if (route) route.finished.connect((answer) => {
            if (answer !== undefined && answer !== null && typeof answer === "object" && contacts) then(answer)
        })
    }

    Component {
        id: findSheet
        FindByPhoneSheet {}
    }
    Component {
        id: byIdSheet
        MessageByIdSheet {}
    }

    Flickable {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 640)
        height: parent.height
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            width: parent.width
            BackLink {
                objectName: "contacts-back"
                place: contacts.texts.back
            }
            PageTitle {
                width: parent.width
                text: contacts.texts.title
            }
            SearchField {
                objectName: "contacts-search"
                x: 16
                width: parent.width - 32
                hint: contacts.texts.searchHint
                onChanged: (text) => { contacts.search = text }
            }
            Item { width: 1; height: 12 }
            GroupedCard {
                visible: contacts.hasIdentity
                width: parent.width
                ListRow {
                    objectName: "find-by-phone"
                    icon: "search"
                    title: contacts.texts.findByPhone
                    chevron: true
                    action: () => { if (contacts.canFindByPhone) screen.ask(findSheet, (r) => contacts.addFound(r)) }
                }
                ListRow {
                    objectName: "write-by-id"
                    icon: "plus"
                    title: contacts.texts.writeById
                    chevron: true
                    action: () => screen.ask(byIdSheet, (r) => contacts.addById(r))
                }
            }
            Item {
                objectName: "contacts-loading"
                visible: contacts.status === "loading"
                width: parent.width
                height: visible ? 96 : 0
                BusyRing {
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    strokeWidth: 2
                    color: Theme.colors.accent
                }
            }
            Text {
                objectName: "contacts-empty"
                visible: contacts.status !== "loading" && (contacts.status === "failed" || contacts.matches.length === 0)
                width: parent.width
                topPadding: 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: contacts.status === "failed" ? contacts.texts.openFailed : contacts.emptyText
                textFormat: Text.PlainText
                color: Theme.colors.textMuted
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
            SectionLabel {
                visible: contacts.status === "loaded" && contacts.matches.length > 0
                width: parent.width
                height: visible ? implicitHeight : 0
                text: contacts.caption
            }
            Repeater {
                model: contacts.status === "loaded" ? contacts.matches : []
                delegate: Column {
                    required property var modelData
                    required property int index
                    width: column.width
                    Rectangle {
                        visible: index > 0
                        x: 82
                        width: parent.width - 82
                        height: visible ? Theme.divider.thickness : 0
                        color: Theme.colors.divider
                    }
                    PersonTile {
                        objectName: modelData.id
                        name: modelData.name
                        personId: modelData.id
                        preview: modelData.preview
                        verified: modelData.verified
                        action: () => contacts.openContact(modelData.id)
                    }
                }
            }
            Item { width: 1; height: 24 }
        }
    }
}
