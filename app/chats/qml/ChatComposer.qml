import QtQuick
import Orvel.Design
import Orvel.Chats

// The composer row: attach, the 1–5 line field under its hard limit, and send or the microphone;
// the top bar (the reply bar) above it.
Column {
    id: root
    property MessageComposerModel model
    property alias field: input
    readonly property alias menu: menu
    property Component topBar
    // Off: no attach or emoji control (the assistant's composer).
    property bool extras: true
    property string fieldKey: "composer"
    // The message list the page keys scroll from the field (its `scrollKey`); none in the assistant.
    property var scrollList: null
    // The emoji button; the screen answers it.
    signal emojiRequested()
    spacing: 0

    Loader {
        width: root.width
        active: root.topBar !== null
        visible: active
        sourceComponent: root.topBar
    }

    Item {
        width: root.width
        height: Math.max(44, box.height) + 12

        SlideHandle {
            id: attach
            objectName: "attach"
            visible: root.extras
            x: 6
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6
            width: root.extras ? 44 : 10
            height: 44
            travel: 56
            gestureEnabled: root.model && root.model.canAttach
            onFired: root.model.attach()
            Accessible.role: Accessible.Button
            Accessible.name: root.model ? root.model.texts.attach : ""
            Item {
                width: 44
                height: 44
                GlyphIcon {
                    anchors.centerIn: parent
                    name: root.model && root.model.embedded ? "clip" : "plus"
                    size: 22
                    color: Theme.colors.textSecondary
                }
                TapHandler { onTapped: if (root.model) root.model.attach() }
            }
        }

        Item {
            id: box
            anchors.left: attach.right
            anchors.right: send.left
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6
            readonly property real lineHeight: metrics.height
            height: Math.max(44, Math.min(input.contentHeight, lineHeight * 5) + 20)

            FontMetrics { id: metrics; font: input.font }

            Flickable {
                id: scroller
                anchors.left: parent.left
                anchors.right: smile.left
                anchors.verticalCenter: parent.verticalCenter
                height: Math.min(input.contentHeight, box.lineHeight * 5)
                contentHeight: input.contentHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                function follow(r) {
                    if (contentY >= r.y) contentY = r.y
                    else if (contentY + height <= r.y + r.height) contentY = r.y + r.height - height
                }

                TextEdit {
                    id: input
                    objectName: root.fieldKey
                    width: scroller.width
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.family: Theme.bodyFamily
                    font.pixelSize: 16
                    color: Theme.colors.textPrimary
                    selectByMouse: true
                    inputMethodHints: Qt.ImhMultiLine
                    property string previous: ""
                    // Esc closes the field's open menu before the window's shortcuts see it.
                    readonly property bool takesEscape: menu.visible
                    onCursorRectangleChanged: scroller.follow(cursorRectangle)
                    onTextChanged: {
                        if (!root.model) return
                        if (text.length > root.model.maximumLength) {
                            const kept = root.model.limitedEdit(previous, text)
                            text = kept.text
                            cursorPosition = kept.cursor
                            return
                        }
                        previous = text
                        if (root.model.text !== text) root.model.text = text
                    }
                    Connections {
                        target: root.model
                        function onTextChanged() {
                            if (input.text !== root.model.text) {
                                input.previous = root.model.text
                                input.text = root.model.text
                            }
                        }
                    }
                    Keys.onReturnPressed: (event) => {
                        if (event.modifiers & Qt.ShiftModifier) { event.accepted = false; return }
                        root.model.send()
                    }
                    Keys.onEnterPressed: root.model.send()
                    // PageUp and PageDown scroll the messages; Home and End too while the field is empty.
                    Keys.onPressed: (event) => {
                        event.accepted = root.scrollList !== null && event.modifiers === Qt.NoModifier
                            && root.scrollList.scrollKey(event.key, input.text === "")
                    }
                    Keys.onMenuPressed: menu.openAt(input.cursorRectangle.x, input.cursorRectangle.y + input.cursorRectangle.height)
                    Keys.onEscapePressed: (event) => {
                        if (menu.visible) menu.close()
                        else event.accepted = false
                    }
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: (eventPoint) => {
                            input.forceActiveFocus()
                            menu.openAt(eventPoint.position.x, eventPoint.position.y)
                        }
                    }

                    PasteOverride {
                        id: paste
                        target: input
                        Component.onCompleted: if (root.model) root.model.bindPaste(paste)
                    }
                    ChatComposerMenu {
                        id: menu
                        field: input
                        texts: root.model ? root.model.texts : ({})
                        // The same way as the paste shortcut: the owner's files or picture first, else the text.
                        onPasteChosen: paste.paste()
                    }
                    Text {
                        visible: input.text === ""
                        text: root.model ? root.model.hint : ""
                        textFormat: Text.PlainText
                        color: Theme.colors.textMuted
                        font: input.font
                    }
                }
            }
            GlyphIcon {
                id: smile
                objectName: "emoji"
                visible: root.extras
                width: root.extras ? implicitWidth : 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "smile"
                size: 22
                color: Theme.colors.textSecondary
                Accessible.role: Accessible.Button
                Accessible.name: root.model ? root.model.texts.emoji : ""
                TapHandler {
                    margin: 11
                    onTapped: root.emojiRequested()
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1.5
                color: Qt.rgba(Theme.colors.textPrimary.r, Theme.colors.textPrimary.g, Theme.colors.textPrimary.b, 0.28)
            }
        }

        Item {
            id: send
            objectName: "send"
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6
            width: Math.max(44, word.implicitWidth + 12)
            height: 44
            Accessible.role: Accessible.Button
            Accessible.name: root.model ? root.model.sendControlLabel : ""
            Text {
                id: word
                anchors.centerIn: parent
                visible: root.model && root.model.showsSendWord
                text: root.model ? root.model.texts.send : ""
                textFormat: Text.PlainText
                color: Theme.colors.accent
                font.family: Theme.bodyFamily
                font.pixelSize: 16
                font.weight: Font.Medium
            }
            GlyphIcon {
                anchors.centerIn: parent
                visible: !(root.model && root.model.showsSendWord)
                name: "mic"
                size: 26
                color: Theme.colors.textSecondary
            }
            TapHandler { onTapped: if (root.model) root.model.tapSendControl() }
        }
    }
}
