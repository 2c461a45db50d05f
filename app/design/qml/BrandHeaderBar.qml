import QtQuick
import Orvel.Design

// The product's header: the swan, the name and the screen's actions on the right.
Item {
    id: bar
    default property alias actions: actionRow.data
    height: 52

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        SwanLogo {
            anchors.verticalCenter: parent.verticalCenter
            size: 38
            width: 38
            height: 38
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Orvel"
            textFormat: Text.PlainText
            color: Theme.colors.textPrimary
            font.family: Theme.displayFamily
            font.pixelSize: 22
            font.weight: Font.Normal
            font.letterSpacing: 1.32
            lineHeight: 1.0
        }
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
