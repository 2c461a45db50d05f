import QtQuick
import Orvel.Design

// A settings-style row, at least 56 high: optional glyph, title and subtitle, value, trailing item and
// chevron. The whole row takes taps when it has an action.
Item {
    id: root
    property string title
    property string icon
    property string subtitle
    property string value
    property bool chevron: false
    property var action
    property Component trailing
    property color textPrimary: Theme.colors.textPrimary
    property color textSecondary: Theme.colors.textSecondary
    property color textMuted: Theme.colors.textMuted
    property color labelInk: Theme.signalColors.labelInk
    property string fontFamily: Theme.bodyFamily

    width: parent ? parent.width : implicitWidth
    implicitWidth: 360
    implicitHeight: Math.max(56, line.implicitHeight)
    Accessible.role: tap.interactive ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.title

    Pressable {
        id: tap
        anchors.fill: parent
        action: root.action
    }

    Row {
        id: line
        x: 16
        width: root.width - 32
        height: root.height
        Item {
            visible: root.icon !== ""
            width: 24 + 14
            height: 24
            anchors.verticalCenter: parent.verticalCenter
            GlyphIcon {
                name: root.icon
                size: 24
                color: root.textSecondary
            }
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            topPadding: 9
            bottomPadding: 9
            width: line.width - (root.icon !== "" ? 38 : 0) - (valueText.visible ? valueText.width : 0)
                   - trailingLoader.width - (chevronBox.visible ? chevronBox.width : 0)
            Text {
                objectName: "rowTitle"
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                color: root.textPrimary
                font.family: root.fontFamily
                font.pixelSize: 17  // 16.5: Qt sizes text in whole pixels
                elide: Text.ElideRight
            }
            Text {
                visible: root.subtitle !== ""
                width: parent.width
                text: root.subtitle
                textFormat: Text.PlainText
                color: root.textMuted
                font.family: root.fontFamily
                font.pixelSize: 14  // 13.5
                wrapMode: Text.Wrap
            }
        }
        Text {
            id: valueText
            objectName: "rowValue"
            visible: root.value !== ""
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 8
            width: Math.min(implicitWidth, 140)
            text: root.value
            textFormat: Text.PlainText
            color: root.textMuted
            font.family: root.fontFamily
            font.pixelSize: 15
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Loader {
            id: trailingLoader
            anchors.verticalCenter: parent.verticalCenter
            // Sized by its item (a Loader without a size of its own takes the item's), so a
            // trailing item whose implicit width follows its width makes no loop.
            sourceComponent: root.trailing
        }
        Item {
            id: chevronBox
            visible: root.chevron
            width: 22
            height: 12
            anchors.verticalCenter: parent.verticalCenter
            ChevronIcon {
                x: 10
                color: root.labelInk
            }
        }
    }

    FocusRing { shown: tap.focused; anchors.margins: 2; radius: 12 }
}
