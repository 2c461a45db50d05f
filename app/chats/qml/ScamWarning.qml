import QtQuick
import Orvel.Design
import Orvel.Chats

// The warning under an incoming text: one line for a suspicious message, the red card for a
// fraudulent one, nothing otherwise (also once dismissed or while the sender is blocked).
Item {
    id: root
    property string messageId
    property string chatId
    property string authorId
    property string senderName
    property string text
    property bool firstMessage
    property bool group
    property bool inContacts
    property bool verifiedBusiness
    property date now: new Date()
    readonly property bool fraud: warning.shows === "card"

    implicitWidth: 420
    implicitHeight: warning.shows === "hint" ? hint.implicitHeight + 6
                  : fraud ? card.implicitHeight + 8 : 0
    visible: implicitHeight > 0

    ScamWarningModel {
        id: warning
        messageId: root.messageId
        chatId: root.chatId
        authorId: root.authorId
        senderName: root.senderName
        text: root.text
        firstMessage: root.firstMessage
        group: root.group
        inContacts: root.inContacts
        verifiedBusiness: root.verifiedBusiness
    }

    Text {
        id: hint
        objectName: "fraud-hint-" + root.messageId
        visible: warning.shows === "hint"
        y: 4
        width: root.width
        text: warning.hintText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textMuted
        font.family: Theme.bodyFamily
        font.pixelSize: 14  // 13.5: Qt sizes text in whole pixels
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.35
    }

    AssistantCardView {
        id: card
        objectName: "fraud-card-" + root.messageId
        visible: root.fraud
        y: 6
        width: root.width
        card: warning.card
        now: root.now
        onActionTapped: (actionId) => warning.act(card, actionId)
    }
}
