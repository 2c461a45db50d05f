import QtQuick
import Orvel.Design
import Orvel.Media

// The full-screen media viewer over the chat: pages of photos and files, the top and bottom bars,
// side arrows; Escape closes, the arrow keys page. Opened by openMediaViewer with its `viewer` in an
// overlay route, which fades it in and out.
FocusScope {
    id: root
    property MediaViewerModel viewer
    readonly property color light: "#F4F3EF"

    objectName: "media-viewer"
    anchors.fill: parent
    z: 1000
    focus: true
    Component.onCompleted: if (viewer) viewer.setViewer(root)

    Keys.onPressed: (event) => {
        if (event.modifiers !== Qt.NoModifier && event.modifiers !== Qt.KeypadModifier) return
        if (event.key === Qt.Key_Escape) { root.viewer.closeMediaViewer(); event.accepted = true }
        else if (event.key === Qt.Key_Left) { root.viewer.stepViewer(-1); event.accepted = true }
        else if (event.key === Qt.Key_Right) { root.viewer.stepViewer(1); event.accepted = true }
    }

    Connections {
        target: root.viewer
        function onStepTo(index) { pager.positionViewAtIndex(index, ListView.Beginning); pager.currentIndex = index }
        function onSnack(text) { snacks.queue.show(text) }
    }

    DismissibleViewer {
        objectName: "viewer-dismiss"
        anchors.fill: parent
        backdrop: "black"
        gestureEnabled: root.viewer && !root.viewer.zoomed
        dismissAction: function() { root.viewer.closeMediaViewer() }

        ListView {
            id: pager
            objectName: "viewer-pager"
            width: root.width
            height: root.height
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: Theme.reducedMotion ? 0 : 260
            boundsBehavior: Flickable.StopAtBounds
            interactive: root.viewer && !root.viewer.zoomed
            model: root.viewer ? root.viewer.count : 0
            currentIndex: root.viewer ? root.viewer.index : 0
            onCurrentIndexChanged: if (root.viewer) root.viewer.setCurrent(currentIndex)
            Component.onCompleted: if (root.viewer) positionViewAtIndex(root.viewer.index, ListView.Beginning)
            delegate: Item {
                id: pageItem
                required property int index
                readonly property var page: root.viewer ? root.viewer.page(index) : null
                width: pager.width
                height: pager.height
                Loader {
                    anchors.fill: parent
                    active: pageItem.page !== null
                    sourceComponent: pageItem.page && pageItem.page.photo ? photoPage : filePage
                    Component {
                        id: photoPage
                        ZoomablePhotoPage {
                            page: pageItem.page
                            onTapped: root.viewer.toggleChrome()
                            onZoomChanged: (zoomed) => { if (pageItem.index === root.viewer.index) root.viewer.setZoomed(zoomed) }
                        }
                    }
                    Component {
                        id: filePage
                        FilePage {
                            page: pageItem.page
                            onOpen: root.viewer.openElsewhere()
                        }
                    }
                }
            }
        }
    }

    // The top bar.
    ViewerChrome {
        shown: root.viewer && root.viewer.chromeVisible
        anchors.top: parent.top
        width: parent.width
        height: 64
        Row {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            spacing: 8
            Item {
                objectName: "viewer-close"
                width: 48
                height: 48
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.Button
                Accessible.name: root.viewer ? root.viewer.texts.close : ""
                GlyphIcon { anchors.centerIn: parent; name: "x"; size: 26; color: root.light }
                // The tap is the button's alone: nothing under it acts on it too.
                TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: root.viewer.closeMediaViewer() }
            }
            Column {
                width: parent.width - 48 - counter.width - 24
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "viewer-title"
                    width: parent.width
                    text: root.viewer ? root.viewer.title : ""
                    textFormat: Text.PlainText
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    wrapMode: Text.Wrap
                    color: root.light
                    font.family: Theme.bodyFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "viewer-time"
                    visible: text !== ""
                    text: root.viewer ? root.viewer.subtitle : ""
                    textFormat: Text.PlainText
                    color: Qt.rgba(0.957, 0.953, 0.937, 0.7)
                    font.family: Theme.bodyFamily
                    font.pixelSize: 12
                }
            }
            Text {
                id: counter
                objectName: "viewer-counter"
                visible: text !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: root.viewer ? root.viewer.counter : ""
                textFormat: Text.PlainText
                color: root.light
                font.family: Theme.bodyFamily
                font.pixelSize: 14
            }
        }
    }

    // The bottom bar.
    ViewerChrome {
        id: bottomBar
        shown: root.viewer && root.viewer.chromeVisible
        anchors.bottom: parent.bottom
        width: parent.width
        height: bottomColumn.implicitHeight + 16
        Column {
            id: bottomColumn
            y: 8
            width: parent.width
            spacing: 6
            ViewerCaption {
                visible: text !== ""
                width: parent.width - 32
                x: 16
                text: root.viewer ? root.viewer.caption : ""
                screenHeight: root.height
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Math.max(0, (root.width - 3 * 72) / 4)
                ViewerActionButton { objectName: "viewer-save"; glyph: "share"; label: root.viewer ? root.viewer.texts.save : ""; onActivated: root.viewer.save() }
                ViewerActionButton { objectName: "viewer-forward"; glyph: "send"; label: root.viewer ? root.viewer.texts.forward : ""; onActivated: root.viewer.forward() }
                ViewerActionButton { objectName: "viewer-open"; glyph: "globe"; label: root.viewer ? root.viewer.texts.open : ""; onActivated: root.viewer.openElsewhere() }
            }
        }
    }

    ViewerSideArrow {
        objectName: "viewer-previous"
        visible: root.viewer && root.viewer.chromeVisible && root.viewer.count > 1 && root.width >= 700 && root.viewer.index > 0
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        next: false
        tip: root.viewer ? root.viewer.texts.previous : ""
        onActivated: root.viewer.stepViewer(-1)
    }
    ViewerSideArrow {
        objectName: "viewer-next"
        visible: root.viewer && root.viewer.chromeVisible && root.viewer.count > 1 && root.width >= 700
                 && root.viewer.index < root.viewer.count - 1
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        next: true
        tip: root.viewer ? root.viewer.texts.next : ""
        onActivated: root.viewer.stepViewer(1)
    }

    // Snacks stand above the bottom bar, never over its buttons.
    SnackHost {
        id: snacks
        objectName: "viewer-snacks"
        anchors.fill: parent
        anchors.bottomMargin: bottomBar.shown ? bottomBar.height : 0
    }
}
