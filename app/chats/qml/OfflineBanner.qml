import QtQuick
import Orvel.Design
import Orvel.Chats

// Wraps the app's content: while the device is offline a bar on the card surface stands above it
// (inside the top safe area), and the content below drops its own top padding.
Item {
    id: banner
    default property alias content: holder.data
    // Where the wrapped content goes.
    property alias contentItem: holder
    property real topInset: 0
    readonly property bool offline: model.offline
    // What the content's own top padding should be.
    readonly property real contentTopInset: offline ? 0 : topInset

    OfflineBannerModel { id: model }

    Rectangle {
        id: bar
        objectName: "offline-banner-bar"
        width: banner.width
        height: model.offline ? banner.topInset + label.implicitHeight + 16 : 0
        clip: true
        color: Theme.colors.cardSurface
        Behavior on height { NumberAnimation { duration: 200 } }
        Text {
            id: label
            objectName: "offline-banner"
            x: 16
            y: banner.topInset + 8
            width: banner.width - 32
            text: model.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 13
        }
    }
    Item {
        id: holder
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
