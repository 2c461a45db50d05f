import QtQuick
import Orvel.Design
import Orvel.Assistant

// "Заметки" ("/notes"): the search and the notes it finds, newest first.
MyDaySection {
    id: screen
    property alias model: notes
    pageModel: notes

    NotesPageModel {
        id: notes
        onNotice: (text) => Kit.showSnack(screen, text)
    }

    page: Component {
        FormPage {
            title: notes.texts.title
            back: notes.texts.back
            FormTextField {
                objectName: "notes-search"
                x: 16
                width: parent.width - 32
                label: ""
                hint: notes.texts.searchHint
                text: notes.query
                onEdited: (text) => { notes.query = text }
            }
            LinkButton {
                objectName: "add-note"
                x: 16
                label: notes.texts.addNote
                action: () => screen.askFields(notes.texts.noteDialog, notes.texts.noteLabels,
                                               (fields) => notes.addNote(fields))
            }
            SecondaryText {
                objectName: "notes-empty"
                x: 20
                width: parent.width - 40
                visible: notes.emptyLine !== ""
                text: notes.emptyLine
            }
            GroupedCard {
                visible: notes.notes.length > 0
                width: parent.width
                Repeater {
                    model: notes.notes
                    delegate: ListRow {
                        required property var modelData
                        objectName: modelData.key
                        title: modelData.title
                        icon: "file"
                        subtitle: modelData.subtitle
                    }
                }
            }
        }
    }
}
