import QtQuick
import Orvel.Design
import Orvel.Assistant

// "Привычки" ("/habits"): water, sleep and steps against their daily goals.
MyDaySection {
    id: screen
    property alias model: habits
    pageModel: habits

    HabitsPageModel {
        id: habits
        onNotice: (text) => Kit.showSnack(screen, text)
    }

    page: Component {
        FormPage {
            title: habits.texts.title
            back: habits.texts.back
            Repeater {
                model: habits.habits
                delegate: OrganiserCard {
                    required property var modelData
                    objectName: modelData.key
                    title: modelData.heading
                    metaText: modelData.note
                    highlighted: modelData.highlight
                    LargeFigure { objectName: "habit-total"; text: modelData.figure }
                    SecondaryText { text: modelData.goalLine }
                    actions: [
                        LinkButton {
                            objectName: modelData.buttonKey
                            label: modelData.button
                            action: () => habits.log(modelData.name)
                        }
                    ]
                }
            }
            SecondaryText {
                x: 20
                width: parent.width - 40
                text: habits.texts.hint
            }
        }
    }
}
