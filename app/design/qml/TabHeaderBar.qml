import QtQuick
import Orvel.Design

// A scrolling row of segment labels with optional counts; the selected one is underlined.
Flickable {
    id: header
    // Items: [{ label, count }]
    property var items: []
    property int selectedIndex: 0
    property var onSelect  // function(index), optional

    height: 44
    contentWidth: row.width
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: row
        height: header.height
        spacing: 22
        Repeater {
            model: header.items
            delegate: Item {
                id: entry
                required property var modelData
                required property int index
                readonly property bool selected: index === header.selectedIndex
                readonly property int count: modelData.count !== undefined ? modelData.count : 0
                objectName: "tab-" + modelData.label
                width: line.implicitWidth
                height: row.height
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.checkable: true
                Accessible.checked: selected

                Row {
                    id: line
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        text: entry.modelData.label
                        textFormat: Text.PlainText
                        color: entry.selected ? Theme.colors.textPrimary : Theme.colors.textSecondary
                        font.family: Theme.bodyFamily
                        font.pixelSize: 15
                        font.weight: Font.Medium
                    }
                    Text {
                        visible: entry.count > 0
                        text: " " + entry.count
                        textFormat: Text.PlainText
                        color: Theme.colors.accent
                        font.family: Theme.bodyFamily
                        font.pixelSize: 15
                        font.weight: Font.Medium
                    }
                }
                Rectangle {
                    visible: entry.selected
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 2
                    color: Theme.colors.accent
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: typeof header.onSelect === "function"
                    onClicked: header.onSelect(entry.index)
                }
            }
        }
    }
}
