import QtQuick
import Orvel.Core
import Orvel.Design
import Orvel.Chats
import Orvel.Assistant

// The assistant chat ("/chat/orvel", the wide layout's right pane and side panel): the header, the
// conversation growing upwards from the composer (newest line lowest), cards with their actions and
// the yes/no question of a running action.
SnackHost {
    id: screen
    objectName: "assistant-screen"
    property var screenArguments: ({})
    property string screenName
    readonly property alias model: assistant
    property var confirmRoute: null

    AssistantScreenModel {
        id: assistant
        embedded: screen.screenArguments.embedded === true
        onNotice: (text) => Kit.showSnack(screen, text)
        onConfirmChanged: screen.showConfirm()
    }

    function showConfirm() {
        if (!assistant.confirmOpen || screen.confirmRoute) return
        const route = Kit.showDialog(screen, confirmDialog, {
            question: assistant.confirmQuestion, noLabel: assistant.texts.no, yesLabel: assistant.texts.yes })
        if (!route) {
            assistant.answerConfirm(false)
            return
        }
        screen.confirmRoute = route
        route.finished.connect((answer) => {
            if (!screen || !assistant) return
            screen.confirmRoute = null
            assistant.answerConfirm(answer === true)
        })
    }
    Component {
        id: confirmDialog
        ConfirmQuestionDialog {}
    }

    Component.onCompleted: composer.field.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.colors.pageBackground }
            GradientStop { position: 1; color: Theme.colors.accentTint }
        }
    }

    PageHeader {
        id: header
        keyPrefix: "ask"
        width: parent.width
        backShown: !assistant.embedded
        title: assistant.texts.title
        subtitle: assistant.texts.subtitle
        leading: Component {
            SwanMascot {
                width: 44
                height: 44
                size: 44
                mode: SwanMode.Breath
            }
        }
    }

    ListView {
        id: list
        objectName: "ask-list"
        anchors.top: header.bottom
        anchors.bottom: composer.top
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(640, parent.width - 24)
        verticalLayoutDirection: ListView.BottomToTop
        clip: true
        spacing: 4
        model: assistant.lines
        header: Item {
            width: list.width
            height: assistant.thinking ? thinkingText.implicitHeight + 16 : 0
            Text {
                id: thinkingText
                objectName: "ask-thinking"
                visible: assistant.thinking
                x: 8
                y: 8
                text: assistant.texts.thinking
                textFormat: Text.PlainText
                color: Theme.signalColors.positive
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
        }
        footer: Item {
            width: list.width
            height: assistant.lines.length === 0 ? emptyText.implicitHeight + 48 : 0
            Text {
                id: emptyText
                objectName: "ask-empty"
                visible: assistant.lines.length === 0
                x: 24
                y: 24
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                text: assistant.texts.empty
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
        }
        delegate: Loader {
            id: entry
            required property var modelData
            width: list.width
            sourceComponent: modelData.kind === "card" ? cardLine
                             : modelData.kind === "notice" ? noticeLine : bubbleLine
        }
    }

    Component {
        id: bubbleLine
        MessageBubble {
            objectName: parent && parent.modelData.kind === "user" ? "ask-user" : "ask-reply"
            width: parent ? parent.width : 0
            text: parent ? parent.modelData.text : ""
            timeLabel: parent ? parent.modelData.time : ""
            own: parent ? parent.modelData.kind === "user" : false
            tail: true
        }
    }
    Component {
        id: cardLine
        AssistantCardView {
            width: parent ? parent.width : 0
            card: parent ? parent.modelData.card : ({})
            now: assistant.now
            busyActionId: assistant.busyActionId
            onActionTapped: (actionId) => assistant.runAction(parent.modelData.line, actionId)
            onLinkTapped: (text) => assistant.openLink(text)
        }
    }
    Component {
        id: noticeLine
        Item {
            width: parent ? parent.width : 0
            height: note.implicitHeight + 12
            Text {
                id: note
                objectName: "ask-note"
                y: 6
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: parent.parent ? parent.parent.modelData.text : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textMuted
                font.family: Theme.bodyFamily
                font.pixelSize: 14
            }
        }
    }

    VoiceInput {
        id: voice
        sheet: Component { VoiceSheet {} }
        onHeard: (text) => assistant.sendAssistantRequest(text)
    }
    Connections {
        target: assistant.composer
        function onVoiceRequested() { voice.ask(screen) }
    }

    // The booking flow's venue choice and contact consent, from the area that books.
    Loader {
        anchors.fill: parent
        z: 10
        active: Slots.has("AssistantBookingDialogs")
        sourceComponent: active ? Slots.component("AssistantBookingDialogs") : null
    }

    ChatComposer {
        id: composer
        anchors.bottom: parent.bottom
        x: assistant.embedded ? 14 : 0
        width: parent.width - 2 * x
        model: assistant.composer
        extras: false
        fieldKey: "ask-input"
    }
}
