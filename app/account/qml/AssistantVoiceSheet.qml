import QtQuick
import Orvel.Design
import Orvel.Account

// The assistant's voice: one row per voice and the sample.
Column {
    id: sheet
    objectName: "voiceSheet"
    property var model
    width: parent ? parent.width : 400
    bottomPadding: 24
    SectionLabel {
        width: parent.width
        text: sheet.model ? sheet.model.texts.title : ""
    }
    GroupedCard {
        width: parent.width
        Repeater {
            model: sheet.model ? sheet.model.voices : []
            delegate: ChoiceRow {
                required property var modelData
                required property int index
                objectName: modelData.key
                title: modelData.label
                subtitle: sheet.model.texts.hint
                selected: modelData.selected
                action: () => sheet.model.choose(index)
            }
        }
    }
    Item { width: 1; height: 12 }
    GroupedCard {
        width: parent.width
        ListRow {
            objectName: "voice-listen"
            icon: "mic"
            title: sheet.model ? sheet.model.texts.listen : ""
            action: () => sheet.model.playSample()
        }
    }
}
