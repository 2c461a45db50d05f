import QtQuick
import Orvel.Design

// A viewer page's download: the button that starts it, the ring and text while it runs with the
// cancel button, or the error with retry.
Column {
    id: bar
    required property var page
    readonly property color light: "#F4F3EF"

    spacing: 12
    width: 280

    Text {
        objectName: "viewer-error"
        visible: bar.page.phase === "failed"
        width: bar.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: bar.page.errorText
        textFormat: Text.PlainText
        color: bar.light
        font.family: Theme.bodyFamily
        font.pixelSize: 14
    }
    ViewerTonalButton {
        objectName: "viewer-retry"
        visible: bar.page.phase === "failed"
        anchors.horizontalCenter: parent.horizontalCenter
        label: bar.page.retryLabel
        onActivated: bar.page.start()
    }
    ViewerTonalButton {
        objectName: "viewer-load"
        visible: bar.page.phase === "idle"
        anchors.horizontalCenter: parent.horizontalCenter
        label: bar.page.loadLabel
        onActivated: bar.page.start()
    }
    ProgressRing {
        objectName: "viewer-ring"
        visible: bar.page.phase === "loading" || bar.page.phase === "done"
        anchors.horizontalCenter: parent.horizontalCenter
        progress: bar.page.progress
    }
    Text {
        objectName: "viewer-progress"
        visible: bar.page.phase === "loading" || bar.page.phase === "done"
        width: bar.width
        horizontalAlignment: Text.AlignHCenter
        text: bar.page.progressText
        textFormat: Text.PlainText
        color: bar.light
        font.family: Theme.bodyFamily
        font.pixelSize: 14
    }
    ViewerTonalButton {
        objectName: "viewer-cancel"
        visible: bar.page.phase === "loading" || bar.page.phase === "done"
        anchors.horizontalCenter: parent.horizontalCenter
        flat: true
        label: bar.page.cancelLabel
        onActivated: bar.page.cancel()
    }
}
