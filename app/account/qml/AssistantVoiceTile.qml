import QtQuick
import Orvel.Design
import Orvel.Account

// "Голос помощника": the stored voice; a tap opens the voice sheet.
ListRow {
    id: tile
    objectName: "assistant-voice"
    property alias model: voice
    icon: "mic"
    title: voice.texts.title
    value: voice.value
    chevron: true
    action: () => Kit.showSheet(tile, sheet, { showHandle: true, backgroundColor: "pageBackground",
                                               properties: { model: voice } })

    AssistantVoiceTileModel {
        id: voice
        onNotice: (text) => Kit.showSnack(tile, text)
    }
    Component {
        id: sheet
        AssistantVoiceSheet {}
    }
}
