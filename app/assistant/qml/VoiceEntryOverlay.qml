import QtQuick
import Orvel.Assistant

// The assistant's layer of the voice entry host: the voice strip at the top of every screen.
Item {
    id: overlay
    anchors.fill: parent

    VoiceEntryHostModel { id: host }

    VoiceEntryStrip {
        x: 12
        y: 8
        width: overlay.width - 24
        shown: host.stripVisible
        errorState: host.stripError
        text: host.stripText
        buttonKind: host.buttonKind
        buttonLabel: host.buttonLabel
        onCancelRequested: host.cancel()
        onTypeRequested: host.typeInstead()
    }
}
