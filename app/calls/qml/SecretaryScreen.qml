import QtQuick
import Orvel.Design
import Orvel.Chats
import Orvel.Calls

// The receptionist screen ("/secretary"): the cards it took and when and how it answers.
Item {
    id: screen
    objectName: "secretaryScreen"
    property string screenName
    property var screenArguments: ({})
    readonly property alias model: secretary

    SecretaryScreenModel { id: secretary }

    Flickable {
        id: page
        anchors.fill: parent
        contentHeight: column.height + 48
        clip: true

        // The page column of every form-like page: at most 640 wide, centred.
        Column {
            id: column
            width: Math.min(page.width, 640) - 32
            x: (page.width - width) / 2
            y: 16
            spacing: 12

            BackLink {
                objectName: "sec-back"
                place: secretary.texts.back
                action: function() { secretary.back() }
            }
            PageTitle { width: parent.width; text: secretary.texts.title }
            Text {
                width: parent.width
                text: secretary.texts.intro
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
            SectionLabel { text: secretary.texts.whoCalled }
            Text {
                objectName: "sec-empty"
                visible: secretary.cards.length === 0
                width: parent.width
                text: secretary.texts.noCards
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textMuted
                font.family: Theme.bodyFamily
                font.pixelSize: 14
            }
            Repeater {
                model: secretary.cards
                SecretaryCardTile {
                    objectName: "sec-card-" + modelData.callId
                    width: column.width
                    card: modelData
                    texts: secretary.texts
                    onCallBack: secretary.callBack(modelData.callId)
                    onWrite: secretary.write(modelData.callId)
                    onLater: secretary.later(modelData.callId)
                }
            }

            SectionLabel { text: secretary.texts.whenHeading }
            Text {
                objectName: "sec-loading"
                visible: !secretary.loaded
                text: "…"
                color: Theme.colors.textMuted
                font.pixelSize: 20
            }
            SecretarySwitchRow {
                objectName: "sec-dnd"
                width: parent.width
                title: secretary.texts.dnd
                subtitle: secretary.texts.dndSub
                checked: secretary.dnd
                enabled: !secretary.saving
                onToggled: function(on) { secretary.setSwitch("sec-dnd", on) }
            }
            SecretarySwitchRow {
                objectName: "sec-no-answer"
                width: parent.width
                title: secretary.texts.noAnswer
                subtitle: secretary.texts.noAnswerSub
                checked: secretary.noAnswer
                enabled: !secretary.saving
                onToggled: function(on) { secretary.setSwitch("sec-no-answer", on) }
            }
            Item {
                objectName: "sec-delay"
                visible: secretary.noAnswer
                width: parent.width
                height: 44
                Rectangle {
                    id: track
                    x: 16
                    width: parent.width - 96
                    height: 4
                    radius: 2
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.colors.divider
                    Rectangle {
                        x: (Math.min(45, Math.max(10, secretary.afterSec)) - 10) / 35 * track.width - width / 2
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22
                        height: 22
                        radius: 11
                        color: Theme.colors.accent
                    }
                }
                Text {
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: secretary.texts.seconds
                    color: Theme.colors.textSecondary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 14
                }
                MouseArea {
                    anchors.fill: track
                    anchors.margins: -16
                    enabled: !secretary.saving
                    // The drag is the slider's: the page does not swipe back under it.
                    preventStealing: true
                    // Steps of 5 seconds from 10 to 45.
                    function secondsAt(x) { return 10 + Math.round(Math.max(0, Math.min(1, (x - 16) / track.width)) * 7) * 5 }
                    onPressed: function(mouse) { secretary.dragAfterSec(secondsAt(mouse.x)) }
                    onPositionChanged: function(mouse) { secretary.dragAfterSec(secondsAt(mouse.x)) }
                    onReleased: secretary.releaseAfterSec()
                }
            }
            SecretarySwitchRow {
                objectName: "sec-busy"
                width: parent.width
                title: secretary.texts.busy
                subtitle: secretary.texts.busySub
                checked: secretary.busy
                enabled: !secretary.saving
                onToggled: function(on) { secretary.setSwitch("sec-busy", on) }
            }
            SecretarySwitchRow {
                objectName: "sec-transcript"
                width: parent.width
                title: secretary.texts.transcript
                subtitle: secretary.texts.transcriptSub
                checked: secretary.transcript
                enabled: !secretary.saving
                onToggled: function(on) { secretary.setSwitch("sec-transcript", on) }
            }
            SectionLabel { text: secretary.texts.greeting }
            Rectangle {
                width: parent.width
                height: Math.max(48, greeting.contentHeight + 24)
                radius: 12
                color: Theme.colors.cardSurface
                border.width: 1
                border.color: greeting.activeFocus ? Theme.colors.accent : Theme.colors.border
                TextEdit {
                    id: greeting
                    objectName: "sec-greeting"
                    x: 12
                    y: 12
                    width: parent.width - 24
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    color: Theme.colors.textPrimary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 15
                    text: secretary.greetingText
                    onTextChanged: {
                        if (text.length > 300) { text = text.substring(0, 300); cursorPosition = text.length }
                        secretary.greetingText = text
                    }
                    Keys.onReturnPressed: secretary.saveGreeting()
                    Text {
                        anchors.fill: parent
                        visible: greeting.text.length === 0
                        text: secretary.texts.greetingHint
                        wrapMode: Text.Wrap
                        color: Theme.colors.textMuted
                        font: greeting.font
                    }
                }
            }
            Item {
                width: parent.width
                height: 44
                LinkButton {
                    objectName: "sec-save"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    label: secretary.texts.saveGreeting
                    action: secretary.saving ? undefined : function() { secretary.saveGreeting() }
                }
            }
            SwanNoteCard {
                objectName: "sec-preview-card"
                width: parent.width
                title: secretary.texts.preview
                Text {
                    objectName: "sec-preview"
                    width: parent.width
                    text: secretary.preview
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.colors.textPrimary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 14
                }
            }
            Text {
                objectName: "sec-note"
                visible: secretary.note.length > 0
                width: parent.width
                text: secretary.note
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 14
            }
        }
    }
}
