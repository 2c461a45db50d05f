import QtQuick
import Orvel.Design
import Orvel.Shell

// The splash host: covers its content with the animated scene from the first frame until the app
// is ready and the animation has run its course, then shows the content alone. It navigates nowhere.
Item {
    id: overlay

    default property alias content: holder.data
    // Set by the root app's readiness rule; only its change to true counts.
    property bool ready: false
    readonly property bool showing: overlayModel.showing
    // The splash finished (the root app cancels its readiness timer).
    signal finished()

    clip: true
    onReadyChanged: if (ready) overlayModel.markReady()
    Component.onCompleted: if (ready) overlayModel.markReady()

    Item {
        id: holder
        anchors.fill: parent
    }

    SplashOverlayModel {
        id: overlayModel
        onFinished: overlay.finished()
    }

    Loader {
        anchors.fill: parent
        active: overlayModel.showing && overlayModel.animation !== null
        sourceComponent: SplashScene {
            animation: overlayModel.animation
        }
    }

    // Built only while there is a notice: the first frame draws no text.
    Loader {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        width: Math.min(parent.width - 48, 420)
        active: overlayModel.showing && overlayModel.notice !== ""
        sourceComponent: Text {
            objectName: "splash-notice"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: overlayModel.notice
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 15
        }
    }
}
