import QtQuick
import Orvel.Design
import Orvel.Assistant

// "Дела и сроки" ("/tasks"): what to sort out, the open tasks (a tap ticks one off) and the deadlines.
MyDaySection {
    id: screen
    property alias model: tasks
    pageModel: tasks

    TasksPageModel {
        id: tasks
        onNotice: (text) => Kit.showSnack(screen, text)
    }

    page: Component {
        FormPage {
            title: tasks.texts.title
            back: tasks.texts.back
            OrganiserCard {
                objectName: "alerts"
                visible: tasks.alerts.length > 0
                title: tasks.texts.toSortOut
                Repeater {
                    model: tasks.alerts
                    delegate: BodyText {
                        required property string modelData
                        text: modelData
                    }
                }
            }
            OrganiserCard {
                objectName: "todos"
                title: tasks.texts.tasks
                metaText: tasks.openCount
                BodyText { visible: tasks.todos.length === 0; text: tasks.texts.allDone }
                Repeater {
                    model: tasks.todos
                    delegate: TappableLine {
                        required property var modelData
                        objectName: modelData.key
                        text: modelData.text
                        action: () => tasks.markDone(modelData.id)
                    }
                }
                actions: [
                    LinkButton {
                        objectName: "add-todo"
                        label: tasks.texts.add
                        action: () => screen.askFields(tasks.texts.taskDialog, tasks.texts.taskLabels,
                                                       (fields) => tasks.addTodo(fields))
                    }
                ]
            }
            OrganiserCard {
                objectName: "deadlines"
                title: tasks.texts.deadlines
                BodyText { visible: tasks.deadlines.length === 0; text: tasks.texts.noDeadlines }
                Repeater {
                    model: tasks.deadlines
                    delegate: BodyText {
                        required property string modelData
                        text: modelData
                    }
                }
                actions: [
                    LinkButton {
                        objectName: "add-deadline"
                        label: tasks.texts.addDeadline
                        action: () => screen.askFields(tasks.texts.deadlineDialog, tasks.texts.deadlineLabels,
                                                       (fields) => tasks.addDeadline(fields))
                    }
                ]
            }
        }
    }
}
