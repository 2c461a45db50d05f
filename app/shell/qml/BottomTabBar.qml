import QtQuick
import Orvel.Design
import Orvel.Shell

// The narrow layout's tab bar: four equal items over the scene's bar fade.
Item {
    id: bar
    property var tabs: []
    property int currentIndex: 0
    signal select(int index)

    height: Kit.narrowTabBarHeight

    Rectangle {
        anchors.fill: parent
        readonly property var fade: Theme.scene.barFadeColors
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.scene.barFadeColors[0] }
            GradientStop { position: 0.3; color: Theme.scene.barFadeColors[1] }
            GradientStop { position: 0.5; color: Theme.scene.barFadeColors[2] }
            GradientStop { position: 1.0; color: Theme.scene.barFadeColors[2] }
        }
    }

    Row {
        id: row
        y: 30
        width: bar.width
        height: 64
        Repeater {
            model: bar.tabs
            delegate: Item {
                id: item
                required property var modelData
                required property int index
                readonly property bool selected: index === bar.currentIndex
                objectName: "tab-" + modelData.glyph
                width: row.width / Math.max(1, bar.tabs.length)
                height: row.height

                Accessible.role: Accessible.Button
                Accessible.name: modelData.accessibleName
                Accessible.checkable: true
                Accessible.checked: selected

                Column {
                    anchors.centerIn: parent
                    spacing: 5
                    GlyphIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: item.modelData.glyph
                        size: 28
                        width: 28
                        height: 28
                        color: item.selected ? Theme.scene.swanColor
                              : item.modelData.glyph === "swan" ? Theme.scene.mutedSwanColor
                              : Theme.signalColors.labelInk
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: item.modelData.label
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        color: item.selected ? Theme.colors.textPrimary : Theme.colors.textMuted
                        font.family: Theme.bodyFamily
                        font.pixelSize: 12
                        font.weight: item.selected ? Font.Medium : Font.Normal
                        font.underline: item.selected
                        Accessible.ignored: true
                    }
                }
                CountBadge {
                    objectName: "badge"
                    visible: item.modelData.badge > 0
                    count: item.modelData.badge
                    x: item.width / 2 + 10
                    y: 2
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: bar.select(item.index)
                }
            }
        }
    }
}
