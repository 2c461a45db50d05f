import QtQuick
import QtQuick.Controls
import Orvel.Design

// A table file's beginning: the first row as the header, hairlines between cells, scrolling both ways.
ScrollView {
    id: root
    property var rows: []
    property int columns: 0
    clip: true

    TextPreviewBody {
        visible: root.rows.length === 0
        width: root.availableWidth
        height: root.availableHeight
        text: ""
    }
    Grid {
        id: grid
        objectName: "viewer-table"
        visible: root.rows.length > 0
        columns: Math.max(1, root.columns)
        Repeater {
            model: root.rows.length * root.columns
            delegate: Rectangle {
                id: cell
                required property int index
                readonly property int row: Math.floor(index / root.columns)
                readonly property int column: index % root.columns
                width: widths.itemAt(column) ? widths.itemAt(column).width + 16 : 40
                height: label.implicitHeight + 10
                color: row === 0 ? Theme.colors.solidSurface : "transparent"
                border.width: 0.5
                border.color: Theme.colors.divider
                TextEdit {
                    id: label
                    x: 8
                    y: 5
                    readOnly: true
                    selectByMouse: true
                    textFormat: Text.PlainText
                    text: root.rows[cell.row][cell.column]
                    color: Theme.colors.textPrimary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 14  // 13.5: Qt sizes text in whole pixels
                    font.weight: cell.row === 0 ? Font.DemiBold : Font.Normal
                }
            }
        }
    }
    // Each column as wide as its widest cell.
    Repeater {
        id: widths
        model: root.columns
        delegate: Item {
            required property int index
            visible: false
            width: {
                let widest = 0
                for (let r = 0; r < root.rows.length; ++r)
                    widest = Math.max(widest, metrics.advanceWidth(root.rows[r][index]))
                return Math.ceil(widest * 1.08)  // room for the semi-bold header
            }
        }
    }
    FontMetrics { id: metrics; font.family: Theme.bodyFamily; font.pixelSize: 14 }
}
