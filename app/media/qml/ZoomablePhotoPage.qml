import QtQuick
import Orvel.Design
import Orvel.Media

// A photo page of the viewer: the download bar until the bytes are here, then the photo, zoomed
// from 1 to 5 times with the wheel, a pinch or a double tap, and panned while zoomed.
Item {
    id: root
    required property var page
    readonly property bool zoomed: photo.scale > 1.01
    signal tapped()
    signal zoomChanged(bool zoomed)

    clip: true
    onZoomedChanged: root.zoomChanged(zoomed)

    FileDownloadBar {
        visible: !root.page.hasBytes
        anchors.centerIn: parent
        page: root.page
    }
    Text {
        objectName: "viewer-undecodable"
        visible: root.page.hasBytes && !photo.decoded
        anchors.centerIn: parent
        text: root.page.undecodableText
        textFormat: Text.PlainText
        color: "#F4F3EF"
        font.family: Theme.bodyFamily
        font.pixelSize: 15
    }
    EncodedImage {
        id: photo
        objectName: "viewer-photo-" + root.page.attachmentId
        visible: root.page.hasBytes && decoded
        width: root.width
        height: root.height
        transformOrigin: Item.TopLeft
        cover: false
        bytes: root.page.hasBytes ? root.page.bytes : ""
        Accessible.role: Accessible.Graphic
        Accessible.name: root.page.photoLabel
    }

    // Keeps the zoomed photo over the page and the unzoomed one in place.
    function clampPhoto() {
        const s = photo.scale
        photo.x = Math.min(0, Math.max(root.width - root.width * s, photo.x))
        photo.y = Math.min(0, Math.max(root.height - root.height * s, photo.y))
    }
    function zoomAbout(px, py, target) {
        const s = photo.scale
        const next = Math.max(1, Math.min(5, target))
        photo.x = px - (px - photo.x) * next / s
        photo.y = py - (py - photo.y) * next / s
        photo.scale = next
        clampPhoto()
    }
    function toggleZoomAt(px, py) {
        zoom.stop()
        if (photo.scale > 1.01) {
            zoom.toScale = 1; zoom.toX = 0; zoom.toY = 0
        } else {
            zoom.toScale = 2.6; zoom.toX = -1.6 * px; zoom.toY = -1.6 * py
        }
        zoom.start()
    }

    ParallelAnimation {
        id: zoom
        property real toScale: 1
        property real toX: 0
        property real toY: 0
        readonly property var curve: [0.215, 0.61, 0.355, 1, 1, 1]
        NumberAnimation { target: photo; property: "scale"; to: zoom.toScale; duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: zoom.curve }
        NumberAnimation { target: photo; property: "x"; to: zoom.toX; duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: zoom.curve }
        NumberAnimation { target: photo; property: "y"; to: zoom.toY; duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: zoom.curve }
    }

    WheelHandler {
        enabled: photo.visible
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: (event) => root.zoomAbout(point.position.x, point.position.y,
                                           photo.scale * Math.pow(1.0015, event.angleDelta.y))
    }
    PinchHandler {
        id: pinch
        enabled: photo.visible
        target: null
        property real startScale: 1
        onActiveChanged: if (active) startScale = photo.scale
        onActiveScaleChanged: root.zoomAbout(centroid.position.x, centroid.position.y, startScale * activeScale)
    }
    DragHandler {
        enabled: root.zoomed
        target: null
        property real lastX: 0
        property real lastY: 0
        onActiveChanged: { lastX = translation.x; lastY = translation.y }
        onTranslationChanged: {
            photo.x += translation.x - lastX
            photo.y += translation.y - lastY
            lastX = translation.x
            lastY = translation.y
            root.clampPhoto()
        }
    }
    TapHandler {
        onSingleTapped: root.tapped()
        onDoubleTapped: (point) => { if (photo.visible) root.toggleZoomAt(point.pressPosition.x, point.pressPosition.y) }
    }
}
