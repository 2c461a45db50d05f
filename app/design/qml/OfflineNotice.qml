import QtQuick
import Orvel.Design

// The full-screen no-connection notice with a retry link.
Item {
    id: notice
    objectName: "no-network"
    signal retry()

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        SwanMascot {
            anchors.horizontalCenter: parent.horizontalCenter
            mode: SwanMode.Still
            size: 72
            width: 72
            height: 72
            color: Theme.scene.mutedSwanColor
            label: "Orvel"
        }
        Item { width: 1; height: 24 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Kit.texts.offlineTitle
            textFormat: Text.PlainText
            color: Theme.colors.textPrimary
            font.family: Theme.displayFamily
            font.pixelSize: 24
            lineHeight: 1.25
        }
        Item { width: 1; height: 10 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Kit.texts.offlineBody
            textFormat: Text.PlainText
            color: Theme.colors.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 15
            lineHeight: 1.5
        }
        Item { width: 1; height: 18 }
        LinkButton {
            anchors.horizontalCenter: parent.horizontalCenter
            label: Kit.texts.offlineRetry
            action: () => notice.retry()
        }
    }
}
