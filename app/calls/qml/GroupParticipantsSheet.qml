import QtQuick
import Orvel.Design

// Who is in the open room, with the moderation choices for a moderator. Every choice closes the
// sheet first, then the call screen runs it.
Column {
    id: sheet
    objectName: "participantsSheet"
    property var sheet: ({})
    property var model
    width: parent ? parent.width : 400
    bottomPadding: 24

    function choose(run) {
        const screen = sheet.model
        Kit.maybePop(sheet)
        run(screen)
    }

    SectionLabel {
        objectName: "participants-heading"
        width: parent.width
        text: sheet.sheet.heading || ""
    }
    GroupedCard {
        width: parent.width
        Repeater {
            model: sheet.sheet.rows || []
            delegate: Item {
                id: row
                required property var modelData
                objectName: "person-" + modelData.userId
                width: parent ? parent.width : 0
                height: 60
                Avatar {
                    id: avatar
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    size: 36
                    width: 36
                    height: 36
                    name: row.modelData.avatarName
                    avatarId: row.modelData.userId
                }
                Column {
                    anchors.left: avatar.right
                    anchors.leftMargin: 12
                    anchors.right: menuButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        width: parent.width
                        text: row.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.colors.textPrimary
                        font.family: Theme.bodyFamily
                        font.pixelSize: 15
                    }
                    Text {
                        width: parent.width
                        text: row.modelData.microphone
                        textFormat: Text.PlainText
                        color: Theme.colors.textSecondary
                        font.family: Theme.bodyFamily
                        font.pixelSize: 13
                    }
                }
                Text {
                    id: menuButton
                    objectName: "moderate-" + row.modelData.userId
                    visible: row.modelData.menu.length > 0
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: visible ? 32 : 0
                    horizontalAlignment: Text.AlignHCenter
                    text: "⋯"
                    color: Theme.colors.textSecondary
                    font.pixelSize: 22
                    Accessible.role: Accessible.Button
                    Accessible.name: row.modelData.name
                    MouseArea {
                        anchors.fill: parent
                        onClicked: (mouse) => {
                            menu.userId = row.modelData.userId
                            menu.openAt(menuButton, mouse.x, mouse.y, row.modelData.menu)
                        }
                    }
                }
            }
        }
    }
    Item { width: 1; height: 12; visible: sheet.sheet.moderator === true }
    GroupedCard {
        visible: sheet.sheet.moderator === true
        width: parent.width
        ListRow {
            objectName: "end-for-all"
            icon: "phone"
            title: sheet.sheet.endForAll || ""
            textPrimary: Theme.colors.danger
            textSecondary: Theme.colors.danger
            action: () => sheet.choose((screen) => screen.endForEveryone())
        }
        SecretarySwitchRow {
            objectName: "only-admins-start"
            width: parent.width
            title: sheet.sheet.onlyAdminsLabel || ""
            checked: sheet.sheet.onlyAdmins === true
            onToggled: (on) => sheet.choose((screen) => screen.setOnlyAdminsStart(on))
        }
    }

    PointerMenu {
        id: menu
        property string userId
        onChosen: (key) => {
            const user = menu.userId
            sheet.choose((screen) => screen.moderate(key, user))
        }
    }
}
