import QtQuick
import Orvel.Design
import Orvel.Social

// The user's loyalty cards ("/cards"): joined cards with their points, then the cards to join.
FormPage {
    id: screen
    property alias model: cards
    title: cards.texts.title
    back: cards.texts.back

    LoyaltyCardsModel {
        id: cards
    }

    Item {
        width: parent.width
        height: 10
    }
    Repeater {
        model: cards.joined
        Item {
            required property var modelData
            width: parent.width
            height: joinedCard.height + 10
            GroupedCard {
                id: joinedCard
                width: parent.width
                Item {
                    objectName: "card-" + modelData.id
                    width: parent.width
                    height: 80
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    Pressable {
                        anchors.fill: parent
                        action: () => Kit.showSnack(screen, cards.checkoutNotice())
                    }
                    Avatar {
                        id: joinedAvatar
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        size: 52
                        square: true
                        name: modelData.venue
                        avatarId: modelData.id
                    }
                    Column {
                        anchors.left: joinedAvatar.right
                        anchors.leftMargin: 14
                        anchors.right: pointsColumn.left
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            width: parent.width
                            text: modelData.venue
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.colors.textPrimary
                            font.family: Theme.bodyFamily
                            font.pixelSize: 17
                            font.weight: Font.Medium
                        }
                        Text {
                            width: parent.width
                            text: modelData.perk
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.colors.textSecondary
                            font.family: Theme.bodyFamily
                            font.pixelSize: 14
                        }
                    }
                    Column {
                        id: pointsColumn
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            objectName: "card-points"
                            anchors.right: parent.right
                            text: modelData.points
                            textFormat: Text.PlainText
                            color: modelData.zero ? Theme.colors.textSecondary : Theme.colors.textPrimary
                            font.family: Theme.bodyFamily
                            font.pixelSize: 24
                            font.weight: Font.Medium
                        }
                        Text {
                            objectName: "card-points-word"
                            anchors.right: parent.right
                            text: modelData.word
                            textFormat: Text.PlainText
                            color: Theme.colors.textSecondary
                            font.family: Theme.bodyFamily
                            font.pixelSize: 13
                        }
                    }
                }
            }
        }
    }
    SectionLabel {
        visible: cards.available.length > 0
        width: parent.width
        height: visible ? implicitHeight : 0
        text: cards.texts.available
    }
    GroupedCard {
        visible: cards.available.length > 0
        width: parent.width
        Repeater {
            model: cards.available
            Item {
                required property var modelData
                objectName: "join-" + modelData.id
                width: parent ? parent.width : 0
                height: 72
                Avatar {
                    id: availableAvatar
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    size: 48
                    square: true
                    name: modelData.venue
                    avatarId: modelData.id
                }
                Column {
                    anchors.left: availableAvatar.right
                    anchors.leftMargin: 14
                    anchors.right: joinLink.left
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        width: parent.width
                        text: modelData.venue
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.colors.textPrimary
                        font.family: Theme.bodyFamily
                        font.pixelSize: 16
                        font.weight: Font.Medium
                    }
                    Text {
                        objectName: "join-line"
                        width: parent.width
                        text: modelData.line
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.colors.textSecondary
                        font.family: Theme.bodyFamily
                        font.pixelSize: 14
                    }
                }
                LinkButton {
                    id: joinLink
                    objectName: "join-button"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    label: cards.texts.join
                    action: () => Kit.showSnack(screen, cards.joinNotice())
                }
            }
        }
    }
    Text {
        objectName: "cards-hint"
        x: 20
        width: parent.width - 40
        text: cards.texts.hint
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 14
    }
}
