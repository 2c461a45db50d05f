import QtQuick
import Orvel.Design
import Orvel.Shell

// The wide layout's rail: the swan, one item per tab, the settings entry and the profile entry.
Item {
    id: rail
    property var tabs: []
    property int currentIndex: 0
    property string settingsLabel
    property string profileLabel
    property string profileName
    signal select(int index)
    signal openSettings()
    signal openProfile()

    width: 76

    component RailItem: Item {
        id: railItem
        property string glyph
        property string label
        property string accessibleName: label
        property bool selected: false
        property int badge: 0
        signal activated()
        width: 76
        height: 56
        Accessible.role: Accessible.Button
        Accessible.name: accessibleName
        Accessible.checkable: true
        Accessible.checked: selected

        Item {
            id: glyphBox
            width: 44
            height: 48
            anchors.centerIn: parent
            GlyphIcon {
                anchors.centerIn: parent
                name: railItem.glyph
                size: 26
                width: 26
                height: 26
                color: railItem.selected ? Theme.scene.swanColor
                      : railItem.glyph === "swan" ? Theme.scene.mutedSwanColor
                      : Theme.signalColors.labelInk
            }
            Rectangle {
                visible: railItem.selected
                anchors.bottom: parent.bottom
                width: parent.width
                height: 2
                color: Theme.colors.accent
            }
        }
        CountBadge {
            objectName: "badge"
            visible: railItem.badge > 0
            count: railItem.badge
            x: 44
            y: 6
        }
        MouseArea {
            id: hover
            anchors.fill: parent
            hoverEnabled: true
            onClicked: railItem.activated()
        }
        Rectangle {
            // The hover hint with the label, over the window: the rail's scroller clips its own items.
            objectName: "railHint"
            parent: railItem.Window.window ? railItem.Window.window.contentItem : railItem
            visible: hover.containsMouse && railItem.label !== ""
            readonly property point at: visible ? railItem.mapToItem(parent, railItem.width - 4, railItem.height / 2)
                                                : Qt.point(0, 0)
            x: at.x
            y: at.y - height / 2
            width: hint.implicitWidth + 16
            height: hint.implicitHeight + 8
            radius: 6
            color: Theme.snack.background
            z: 1000
            Text {
                id: hint
                anchors.centerIn: parent
                text: railItem.label
                textFormat: Text.PlainText
                color: Theme.snack.textColor
                font.family: Theme.bodyFamily
                font.pixelSize: 13
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.rightMargin: 1
        contentWidth: width
        contentHeight: Math.max(height, column.fixedHeight)
        interactive: contentHeight > height
        clip: true

        Column {
            id: column
            width: scroller.width
            // Everything but the flexible gap above the settings entry.
            readonly property real fixedHeight: 18 + 34 + 18 + rail.tabs.length * 56 + 56 + 6 + 34 + 20

            Item { width: 1; height: 18 }
            SwanLogo {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 34
                width: 34
                height: 34
            }
            Item { width: 1; height: 18 }
            Repeater {
                model: rail.tabs
                delegate: RailItem {
                    required property var modelData
                    required property int index
                    objectName: "rail-" + modelData.glyph
                    glyph: modelData.glyph
                    label: modelData.label
                    accessibleName: modelData.accessibleName
                    badge: modelData.badge
                    selected: index === rail.currentIndex
                    onActivated: rail.select(index)
                }
            }
            Item {
                width: 1
                height: Math.max(0, scroller.height - column.fixedHeight)
            }
            RailItem {
                objectName: "rail-settings"
                glyph: "settings"
                label: rail.settingsLabel
                onActivated: rail.openSettings()
            }
            Item { width: 1; height: 6 }
            ProfileEntry {
                objectName: "profileEntry"
                anchors.horizontalCenter: parent.horizontalCenter
                profileName: rail.profileName
                label: rail.profileLabel
                onTapped: rail.openProfile()
            }
            Item { width: 1; height: 20 }
        }
    }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.colors.divider
    }
}
