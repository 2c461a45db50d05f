import QtQuick
import Orvel.Design
import Orvel.Assistant

// "Мой день" ("/day"): the day's brief, the links to the other organiser pages and the timeline.
MyDaySection {
    id: screen
    property alias model: day
    pageModel: day

    DayPageModel {
        id: day
        onNotice: (text) => Kit.showSnack(screen, text)
    }

    page: Component {
        FormPage {
            title: day.texts.title
            back: day.texts.back
            OrganiserCard {
                objectName: "brief"
                title: day.heading
                BodyText { objectName: "day-summary"; text: day.summary }
                Gap {}
                SecondaryText { text: day.texts.hint }
                actions: [
                    LinkButton {
                        objectName: "add-plan"
                        label: day.texts.addPlan
                        action: () => screen.askFields(day.texts.planDialog, day.texts.planLabels,
                                                       (fields) => day.addPlan(fields))
                    }
                ]
            }
            Flow {
                x: 16
                width: parent.width - 32
                spacing: 18
                bottomPadding: 8
                Repeater {
                    model: day.links
                    delegate: LinkButton {
                        required property var modelData
                        objectName: modelData.key
                        label: modelData.label
                        action: () => day.pushRoute(modelData.path)
                    }
                }
            }
            GroupedCard {
                objectName: "timeline"
                width: parent.width
                Repeater {
                    model: day.timeline
                    delegate: ListRow {
                        required property var modelData
                        required property int index
                        objectName: modelData.key
                        title: modelData.title
                        icon: modelData.glyph
                        subtitle: modelData.subtitle
                        value: modelData.value
                        action: modelData.tappable ? () => day.tapEntry(index) : undefined
                    }
                }
            }
        }
    }
}
