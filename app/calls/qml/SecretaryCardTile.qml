import QtQuick
import Orvel.Design
import Orvel.Chats

// One card the receptionist took: who called, when, what they said, and what to do about it.
SwanNoteCard {
    id: tile
    property var card: ({})
    property var texts: ({})
    signal callBack()
    signal write()
    signal later()

    title: card.heading
    metaText: card.note
    highlighted: card.done === true

    Text {
        visible: card.leftMessage !== true
        width: parent.width
        text: tile.texts.noMessage
        textFormat: Text.PlainText
        color: Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 14
    }
    Text {
        visible: card.leftMessage === true && card.topic.length > 0
        width: parent.width
        text: card.topic
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textPrimary
        font.family: Theme.bodyFamily
        font.pixelSize: 15
    }
    Text {
        visible: card.leftMessage === true
        width: parent.width
        text: card.urgency
        textFormat: Text.PlainText
        color: card.urgent ? Theme.colors.danger : Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 14
        font.weight: card.urgent ? Font.DemiBold : Font.Normal
    }
    Text {
        visible: card.leftMessage === true && card.callback.length > 0
        width: parent.width
        text: card.callback
        textFormat: Text.PlainText
        color: Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 14
    }
    Repeater {
        model: card.leftMessage === true ? card.transcript : []
        Text {
            width: parent.width
            text: modelData
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.italic: true
            color: Theme.colors.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
    }
    actions: [
        LinkButton { objectName: "sec-call-" + tile.card.callId; label: tile.texts.callBack; action: function() { tile.callBack() } },
        LinkButton { objectName: "sec-write-" + tile.card.callId; label: tile.texts.write; secondary: true; action: function() { tile.write() } },
        LinkButton { objectName: "sec-later-" + tile.card.callId; label: tile.texts.later; secondary: true; action: function() { tile.later() } }
    ]
}
