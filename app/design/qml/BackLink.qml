import QtQuick
import Orvel.Design

// "Назад: " / "Back: " and the place; a tap runs the action or goes back one page when it can.
Item {
    id: root
    property string place
    property var action
    property color accent: Theme.colors.accent
    property string fontFamily: Theme.bodyFamily
    implicitWidth: row.implicitWidth
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: Kit.backLinkLabel(root.place)

    Pressable {
        id: tap
        anchors.fill: parent
        action: root.action !== undefined && root.action !== null ? root.action : function() { Kit.maybePop(root) }
    }

    Row {
        id: row
        height: parent.height
        leftPadding: 12
        spacing: 2
        GlyphIcon {
            name: "back"
            size: 20
            color: root.accent
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.place
            textFormat: Text.PlainText
            color: root.accent
            font.family: root.fontFamily
            font.pixelSize: 16
            font.underline: tap.highlight
            Accessible.ignored: true
        }
    }

    FocusRing { shown: tap.focused }
}
