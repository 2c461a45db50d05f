import QtQuick
import Orvel.Design
import Orvel.Account

// The language choice; stays open while the tick moves.
Column {
    id: sheet
    objectName: "languageSheet"
    property var model
    width: parent ? parent.width : 400
    bottomPadding: 24
    SectionLabel {
        width: parent.width
        text: sheet.model ? sheet.model.texts.language : ""
    }
    GroupedCard {
        width: parent.width
        Repeater {
            model: sheet.model ? sheet.model.languages : []
            delegate: ChoiceRow {
                required property var modelData
                required property int index
                objectName: modelData.key
                title: modelData.label
                selected: modelData.selected
                action: () => sheet.model.selectLanguage(index)
            }
        }
    }
}
