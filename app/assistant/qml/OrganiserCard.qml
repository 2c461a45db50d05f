import QtQuick
import Orvel.Chats

// A card of the organiser pages: a swan note card 16 px in from the page's sides, 12 px above what
// follows.
Item {
    id: root
    property alias title: card.title
    property alias metaText: card.metaText
    property alias highlighted: card.highlighted
    property alias actions: card.actions
    default property alias content: card.content

    width: parent ? parent.width : implicitWidth
    implicitWidth: 360
    implicitHeight: card.height + 12

    SwanNoteCard {
        id: card
        x: 16
        width: root.width - 32
    }
}
