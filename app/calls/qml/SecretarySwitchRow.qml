import QtQuick
import Orvel.Design

// One receptionist setting: a title, a subtitle and a switch; a tap anywhere on the row flips it.
Item {
    id: row
    property string title
    property string subtitle
    property bool checked: false
    property bool enabled: true
    signal toggled(bool on)

    implicitHeight: Math.max(64, texts.implicitHeight + 20)
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.checked: checked

    Column {
        id: texts
        x: 16
        width: row.width - 16 - 80
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 16
        }
        Text {
            width: parent.width
            text: row.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 13
        }
    }
    Rectangle {
        objectName: "switch"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 50
        height: 30
        radius: 15
        opacity: row.enabled ? 1 : 0.5
        color: row.checked ? Theme.colors.accent : Theme.colors.divider
        Rectangle {
            x: row.checked ? parent.width - width - 3 : 3
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            radius: 12
            color: "white"
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: row.enabled
        onClicked: row.toggled(!row.checked)
    }
}
