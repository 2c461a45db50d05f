import QtQuick
import Orvel.Design
import Orvel.Chats

// The conversation's header: back (pushed screens only), avatar, title with the verified mark,
// subtitle, and the actions by chat kind.
Item {
    id: header
    property var screen
    property bool blocked: false
    signal blockTapped()
    implicitHeight: 64

    component Action: Item {
        id: action
        property string glyph
        property string label
        signal tapped()
        width: 44
        height: 44
        Accessible.role: Accessible.Button
        Accessible.name: label
        GlyphIcon { anchors.centerIn: parent; name: action.glyph; size: 22; colour: Theme.colors.textPrimary }
        TapHandler { onTapped: action.tapped() }
    }

    Row {
        id: lead
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Action {
            objectName: "chat-back"
            visible: !header.screen.embedded
            glyph: "back"
            label: header.screen.texts.back
            onTapped: header.screen.back()
        }
        Avatar {
            objectName: "chat-avatar"
            anchors.verticalCenter: parent.verticalCenter
            size: 40
            name: header.screen.avatarName
            avatarId: header.screen.avatarId
            square: header.screen.avatarSquare
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, header.width - lead.x - 104 - actions.width - 16)
            Row {
                spacing: 4
                Text {
                    objectName: "chat-title"
                    text: header.screen.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.colors.textPrimary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "chat-verified"
                    visible: header.screen.verified
                    text: "✔"
                    color: Theme.signalColors.identityVerified
                    font.pixelSize: 14
                }
            }
            Text {
                objectName: "chat-subtitle"
                text: header.screen.subtitle
                textFormat: Text.PlainText
                color: header.screen.online ? Theme.signalColors.presence : Theme.colors.textMuted
                font.family: Theme.bodyFamily
                font.pixelSize: 13
            }
        }
    }
    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        Action {
            objectName: "chat-search"
            visible: header.screen.embedded
            glyph: "search"
            label: header.screen.texts.search
            onTapped: header.screen.search()
        }
        Action {
            objectName: "call-orvel"
            visible: !header.screen.assistantKind && header.width >= 360
            glyph: "mic"
            label: header.screen.texts.askOrvel
            onTapped: header.screen.askAssistant()
        }
        Action {
            objectName: "call-audio"
            visible: !header.screen.assistantKind
            glyph: "phone"
            label: header.screen.texts.call
            onTapped: header.screen.startCall(false)
        }
        Action {
            objectName: "call-video"
            visible: !header.screen.assistantKind
            glyph: "video"
            label: header.screen.texts.videoCall
            onTapped: header.screen.startCall(true)
        }
        Action {
            objectName: "block-peer"
            visible: header.screen.canBlock
            glyph: "shield"
            label: header.blocked ? header.screen.texts.unblock : header.screen.texts.block
            onTapped: header.blockTapped()
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.colors.divider }
}
