import QtQuick
import Orvel.Core
import Orvel.Design
import Orvel.Account

// The on-device AI switches and the wake word ("/ondevice").
FormPage {
    id: screen
    property alias model: ai
    title: ai.texts.title
    back: ai.texts.back

    OnDeviceAiModel { id: ai }

    Text {
        x: 20
        width: parent.width - 40
        bottomPadding: 12
        text: ai.texts.lead
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 15
    }
    GroupedCard {
        width: parent.width
        SwitchRow {
            objectName: "ondevice-switch"
            icon: "mobile"
            title: ai.texts.model
            checked: ai.onDeviceAi
            onToggled: (on) => { ai.onDeviceAi = on }
        }
        SwitchRow {
            objectName: "cloud-switch"
            icon: "globe"
            title: ai.texts.cloud
            subtitle: ai.texts.cloudHint
            checked: ai.cloudFallback
            onToggled: (on) => { ai.cloudFallback = on }
        }
    }
    // The model panel of the on-device model area goes here while on-device AI is on.
    Loader {
        objectName: "model-panel"
        width: parent.width
        active: ai.onDeviceAi && Slots.has("OnDeviceModelPanel")
        visible: active
        sourceComponent: active ? Slots.component("OnDeviceModelPanel") : null
    }
    Item { width: 1; height: 16 }
    GroupedCard {
        width: parent.width
        SwitchRow {
            objectName: "wake-switch"
            enabled: ai.wakeWordAvailable
            opacity: enabled ? 1 : 0.5
            icon: "mic"
            title: ai.texts.wake
            subtitle: ai.texts.wakeHint
            checked: ai.wakeWordAvailable && ai.wakeWord
            onToggled: (on) => { ai.wakeWord = on }
        }
        // Listening while minimized needs a tray icon, which this edition's host does not have.
        SwitchRow {
            objectName: "wake-bg-switch"
            visible: false
            enabled: ai.wakeWordAvailable
            icon: "bell"
            title: ai.texts.wakeBg
            subtitle: ai.texts.wakeBgHint
            checked: ai.wakeWordInBackground
            onToggled: (on) => { ai.wakeWordInBackground = on }
        }
    }
}
