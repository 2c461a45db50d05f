import QtQuick
import Orvel.Design
import Orvel.Chats

// One catalog result: the name, the badge or ad note, one paragraph of details and the two actions.
SwanNoteCard {
    id: card
    property var entry: ({})
    property string bookLabel
    property string messageLabel
    // Either action was pressed.
    signal acted()

    title: entry.title || ""
    metaText: entry.note || ""

    Text {
        objectName: "biz-line"
        // The paragraph without its check mark, as read aloud.
        readonly property string plain: card.entry.line || ""
        readonly property color markColor: card.entry.mark === "gold" ? Theme.signalColors.businessVerified
                                                                       : Theme.signalColors.metaInk
        width: parent.width
        text: (card.entry.mark ? "<font color=\"" + markColor + "\"><b>✔ </b></font>" : "")
              + (card.entry.lineHtml || "")
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        color: Theme.colors.textPrimary
        font.family: Theme.bodyFamily
        font.pixelSize: 14
        lineHeight: 1.45
        Accessible.name: plain
    }
    actions: [
        LinkButton {
            objectName: "biz-book"
            label: card.bookLabel
            action: () => card.acted()
        },
        LinkButton {
            objectName: "biz-message"
            secondary: true
            label: card.messageLabel
            action: () => card.acted()
        }
    ]
}
