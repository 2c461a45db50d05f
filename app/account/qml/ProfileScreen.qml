import QtQuick
import Orvel.Design
import Orvel.Account

// Who is signed in, the own ID, and the hub to the personal areas, contacts, invites and settings.
FormPage {
    id: screen
    property alias model: profile
    title: profile.texts.title
    back: profile.texts.back
    action: Component {
        LinkButton {
            objectName: "profile-edit"
            label: profile.texts.edit
            action: () => Kit.showComingSoon(screen, profile.texts.editing)
        }
    }

    // A row whose screen is not built yet says so instead of opening an empty page.
    function openFeature(location, feature) {
        const notice = profile.pushFeature(location, feature)
        if (notice !== "") Kit.showSnack(screen, notice)
    }

    ProfileModel {
        id: profile
        onNotice: (text) => Kit.showSnack(screen, text)
    }

    Row {
        objectName: "profile-tabs"
        x: 20
        height: 40
        spacing: 20
        Repeater {
            model: [profile.texts.personal, profile.texts.work, profile.texts.business]
            delegate: Text {
                required property string modelData
                required property int index
                anchors.verticalCenter: parent.verticalCenter
                text: modelData
                textFormat: Text.PlainText
                color: index === 0 ? Theme.colors.textPrimary : Theme.colors.textMuted
                font.family: Theme.bodyFamily
                font.pixelSize: 15
                font.weight: index === 0 ? Font.Medium : Font.Normal
            }
        }
    }
    GroupedCard {
        width: parent.width
        PersonTile {
            objectName: "profile-person"
            name: profile.name
            personId: profile.personId
            preview: profile.personLine
            verified: true
            avatarSize: 56
            gradient: [Qt.rgba(226 / 255, 180 / 255, 158 / 255, 1), Qt.rgba(185 / 255, 115 / 255, 87 / 255, 1)]
        }
        ListRow {
            objectName: "my-id"
            visible: profile.hasIdentity
            icon: "qr"
            title: profile.texts.myId
            value: profile.texts.copy
            chevron: true
            action: () => profile.copyOwnId()
        }
    }
    Item { width: 1; height: 16 }
    GroupedCard {
        width: parent.width
        ListRow {
            objectName: "bookings"
            icon: "cal"
            title: profile.texts.bookings
            value: profile.bookingsCount
            chevron: true
            action: () => screen.openFeature("/bookings", profile.texts.bookings)
        }
        ListRow {
            objectName: "my-day"
            icon: "clock"
            title: profile.texts.myDay
            value: profile.texts.myDayHint
            chevron: true
            action: () => screen.openFeature("/day", profile.texts.myDay)
        }
        ListRow {
            objectName: "cards"
            icon: "card"
            title: profile.texts.cards
            value: profile.cardsCount
            chevron: true
            action: () => screen.openFeature("/cards", profile.texts.cards)
        }
        ListRow {
            objectName: "business"
            icon: "bag"
            title: profile.texts.businessAccount
            chevron: true
            action: () => screen.openFeature("/business", profile.texts.businessAccount)
        }
        ListRow {
            objectName: "find"
            icon: "search"
            title: profile.texts.findPro
            chevron: true
            action: () => screen.openFeature("/find", profile.texts.findPro)
        }
        ListRow {
            objectName: "documents"
            icon: "file"
            title: profile.texts.documents
            value: profile.texts.documentsHint
            chevron: true
            action: () => Kit.showComingSoon(screen, profile.texts.documents)
        }
        ListRow {
            objectName: "contacts"
            icon: "users"
            title: profile.texts.contacts
            chevron: true
            action: () => profile.pushRoute("/contacts")
        }
        ListRow {
            objectName: "invites"
            icon: "share"
            title: profile.texts.invite
            value: profile.texts.inviteHint
            chevron: true
            action: () => profile.pushRoute("/invites")
        }
    }
    Item { width: 1; height: 16 }
    GroupedCard {
        width: parent.width
        ListRow {
            objectName: "ai-spending"
            icon: "swan"
            title: profile.texts.aiSpending
            value: "0 ₽"
            chevron: true
            action: () => Kit.showComingSoon(screen, profile.texts.aiSpending)
        }
        ListRow {
            objectName: "settings"
            icon: "settings"
            title: profile.texts.settings
            chevron: true
            action: () => profile.pushRoute("/settings")
        }
    }
    Item { width: 1; height: 16 }
    LinkButton {
        objectName: "sign-out"
        anchors.horizontalCenter: parent.horizontalCenter
        label: profile.texts.signOut
        action: () => profile.signOut()
    }
    Text {
        width: parent.width
        topPadding: 8
        horizontalAlignment: Text.AlignHCenter
        text: profile.texts.version
        textFormat: Text.PlainText
        color: Theme.colors.textMuted
        font.family: Theme.bodyFamily
        font.pixelSize: 12
    }
}
