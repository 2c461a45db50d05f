import QtQuick
import Orvel.Design

// One story of the stories row: a ringed avatar (or the own "+" circle) and the name.
Item {
    id: tile
    property string name
    property string handle
    property string label
    property bool own: false
    signal tapped()
    width: 62 + 14
    height: column.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: tile.label

    Column {
        id: column
        spacing: 6
        Rectangle {
            width: 62
            height: 62
            radius: 31
            color: "transparent"
            border.width: tile.own ? 1 : 2
            border.color: tile.own ? Theme.colors.border : Theme.colors.accent
            GlyphIcon {
                visible: tile.own
                anchors.centerIn: parent
                name: "plus"
                size: 24
                width: 24
                height: 24
                color: Theme.colors.textPrimary
            }
            Avatar {
                visible: !tile.own
                anchors.centerIn: parent
                name: tile.name
                avatarId: tile.handle
                size: 54
            }
        }
        Text {
            width: 62
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: tile.name
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 13
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: tile.tapped()
    }
}
