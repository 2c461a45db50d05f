import QtQuick
import Orvel.Design
import Orvel.Chats

// A message body as selectable rich text: every character of the message shown as it is, entities
// underlined and tappable. With links enabled a tapped entity runs its entity actions (and is also
// handed out through entityTapped). Copy gives the plain selection without placeholders. The text
// sets its own width: its widest line, or all of `room` once a line wraps.
TextEdit {
    id: field
    objectName: "message-text"
    property alias body: linkified.text
    property alias linksEnabled: linkified.linksEnabled
    property alias trailingRoom: linkified.trailingRoom
    property alias lineHeight: linkified.lineHeight
    // The width the text may take; 0: each paragraph on one line.
    property alias room: fit.room
    // Where the text's last line ends.
    readonly property alias lastLineEnd: fit.lastLineEnd
    property bool fraudWarning: false  // red links ask before they open
    signal entityTapped(var entity)

    LinkifiedTextModel {
        id: linkified
        accent: Theme.colors.accent
        onEntityTapped: (entity) => {
            field.entityTapped(entity)
            EntityActions.run(field, entity, field.fraudWarning)
        }
    }

    BubbleTextFit {
        id: fit
        target: field
        source: linkified
    }

    // The message as assistive technology reads it.
    Accessible.role: Accessible.StaticText
    Accessible.name: linkified.text

    readOnly: true
    selectByMouse: true
    persistentSelection: false
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    color: Theme.colors.textPrimary
    font.family: Theme.bodyFamily
    font.pixelSize: 16
    onSelectedTextChanged: linkified.selectedText = selectedText
    onLinkActivated: (link) => linkified.activate(link)

    HoverHandler {
        cursorShape: field.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
    Shortcut {
        sequences: [StandardKey.Copy]
        enabled: field.activeFocus && field.selectedText !== ""
        onActivated: { linkified.copySelection(); field.deselect() }
    }
}
