import QtQuick
import Orvel.Design

// A row with a switch at the trailing end; a tap anywhere on the row flips it.
ListRow {
    id: row
    property bool checked: false
    signal toggled(bool on)
    action: () => row.toggled(!row.checked)
    Accessible.role: Accessible.CheckBox
    Accessible.checked: row.checked
    trailing: Component {
        Rectangle {
            objectName: "switchTrack"
            implicitWidth: 44
            implicitHeight: 26
            radius: 13
            color: row.checked ? Theme.colors.accent : Theme.colors.divider
            Rectangle {
                x: row.checked ? parent.width - width - 3 : 3
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                radius: 10
                color: "white"
            }
        }
    }
}
