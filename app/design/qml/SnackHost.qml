import QtQuick
import Orvel.Design

// The screen's snack messenger with its floating notice at the bottom.
SnackScope {
    id: host

    Rectangle {
        id: notice
        objectName: "snackNotice"
        z: 1000
        visible: opacity > 0
        opacity: host.queue.showing ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: Math.min(parent.width - 32, 560)
        height: label.implicitHeight + 28
        radius: Theme.snack.cornerRadius
        color: Theme.snack.background
        Text {
            id: label
            objectName: "snackText"
            anchors.fill: parent
            anchors.margins: 14
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: Theme.snack.textColor
            font: Theme.snack.font
            text: host.queue.currentText
        }
    }
}
