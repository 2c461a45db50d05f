import QtQuick
import Orvel.Design

// A row of a choice list, ticked when chosen.
ListRow {
    id: row
    property bool selected: false
    trailing: Component {
        Item {
            implicitWidth: 20
            implicitHeight: 20
            SelectedTick {
                objectName: "choiceTick"
                visible: row.selected
                size: 20
            }
        }
    }
}
