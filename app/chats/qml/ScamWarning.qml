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
    implicitHeight: hint.item ? hint.item.implicitHeight + 6 : card.item ? card.item.implicitHeight + 8 : 0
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

    // Made only while shown: most messages show neither.
    Loader {
        id: hint
        active: warning.shows === "hint"
        y: 4
        width: root.width
        sourceComponent: Text {
            objectName: "fraud-hint-" + root.messageId
            text: warning.hintText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 14  // 13.5: Qt sizes text in whole pixels
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.35
        }
    }

    Loader {
        id: card
        active: root.fraud
        y: 6
        width: root.width
        sourceComponent: AssistantCardView {
            objectName: "fraud-card-" + root.messageId
            card: warning.card
            now: root.now
            // The warning outlives the card, which goes once it is acted on.
            onActionTapped: (actionId) => warning.act(root, actionId)
        }
    }
}
