import QtQuick
import Orvel.Design
import Orvel.Chats

// The conversation's header: back (pushed screens only), avatar, title with the verified mark,
// subtitle, and the actions by chat kind.
PageHeader {
    id: header
    property var screen
    property bool blocked: false
    signal blockTapped()

    keyPrefix: "chat"
    backShown: !screen.embedded
    backLabel: screen.texts.back
    popsOnBack: false
    onBack: screen.back()
    title: screen.title
    subtitle: screen.subtitle
    subtitleHighlighted: screen.online
    verified: screen.verified
    divided: true
    leading: Component {
        Avatar {
            objectName: "chat-avatar"
            size: 40
            name: header.screen.avatarName
            avatarId: header.screen.avatarId
            square: header.screen.avatarSquare
        }
    }

    component Action: Item {
        id: action
        property string glyph
        property string label
        signal tapped()
        width: 44
        height: 44
        Accessible.role: Accessible.Button
        Accessible.name: label
        GlyphIcon { anchors.centerIn: parent; name: action.glyph; size: 22; color: Theme.colors.textPrimary }
        TapHandler { onTapped: action.tapped() }
    }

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
