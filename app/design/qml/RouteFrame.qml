import QtQuick
import Orvel.Design

// One route of a page stack: a page that slides in and can be swiped back, a bottom sheet over a
// barrier, a dialog over a barrier, or an overlay that fades in over the page below.
Item {
    id: frame
    property PageRoute pageRoute
    readonly property bool isPage: pageRoute && pageRoute.kind === PageRoute.Page
    readonly property bool isSheet: pageRoute && pageRoute.kind === PageRoute.Sheet
    readonly property bool isOverlay: pageRoute && pageRoute.kind === PageRoute.Overlay
    property color surfaceColor: Theme.scheme.surface
    property color barrierColor: "#8A000000"

    // Only the current route takes keys and the Tab chain: a covered page and the page under a
    // sheet, dialog or overlay are disabled, and a page fully covered by another is hidden. The
    // item that had the keys gets them back when its route is current again.
    property bool active: true
    property Item keptFocus: null
    enabled: active
    visible: !frame.isPage || frame.pageRoute.current || page.opacity > 0
    function holds(item) {
        for (let it = item; it; it = it.parent)
            if (it === frame) return true
        return false
    }
    function syncCurrent() {
        if (!pageRoute) return
        const current = pageRoute.current || pageRoute.popped
        if (!current && active) {
            const focused = Window.activeFocusItem
            keptFocus = focused && holds(focused) ? focused : null
            active = false
        } else if (current && !active) {
            active = true
            if (keptFocus && !pageRoute.popped) keptFocus.forceActiveFocus()
            keptFocus = null
        }
    }
    Connections {
        target: frame.pageRoute
        function onStateChanged() { frame.syncCurrent() }
    }
    Component.onCompleted: syncCurrent()

    function build(parentItem) {
        if (!pageRoute || !pageRoute.component) return null
        const content = pageRoute.component.createObject(parentItem, pageRoute.properties)
        if (!content) console.warn("route content could not be created")
        return content
    }

    // ---- page
    SwipeBackArea {
        id: page
        visible: frame.isPage
        route: frame.isPage ? frame.pageRoute : null
        width: frame.width
        height: frame.height
        enabled: frame.pageRoute ? frame.pageRoute.interactive : false
        x: frame.isPage ? (frame.pageRoute.incomingOffset + frame.pageRoute.outgoingOffset) * frame.width : 0
        opacity: frame.isPage ? frame.pageRoute.incomingOpacity * frame.pageRoute.coveredOpacity : 1
        Component.onCompleted: if (frame.isPage) {
            const content = frame.build(page)
            if (content) {
                content.width = Qt.binding(() => page.width)
                content.height = Qt.binding(() => page.height)
            }
        }
    }

    // ---- sheets and dialogs
    Rectangle {
        id: barrier
        visible: frame.pageRoute && !frame.isPage && !frame.isOverlay
        anchors.fill: parent
        color: frame.barrierColor
        opacity: frame.pageRoute ? 1 - frame.pageRoute.incomingOffset : 0
        MouseArea {
            anchors.fill: parent
            enabled: frame.pageRoute ? frame.pageRoute.interactive : false
            onClicked: frame.pageRoute.dismiss()
            // The page under the barrier does not scroll.
            onWheel: (wheel) => { wheel.accepted = true }
        }
    }

    // In the wide layout a bottom sheet is at most a dialog's width, centred.
    readonly property real wideSheetWidth: 560
    // Read again whenever the window's width changes.
    readonly property bool wideWindow: Window.width > 0 && Kit.isWideLayout(frame)
    DraggableSheetArea {
        id: sheet
        visible: frame.isSheet
        enabled: frame.pageRoute ? frame.pageRoute.interactive : false
        width: frame.isSheet && frame.wideWindow ? Math.min(frame.width, frame.wideSheetWidth) : frame.width
        x: (frame.width - width) / 2
        height: Math.min(sheetColumn.implicitHeight,
                         frame.pageRoute && frame.pageRoute.fullHeight ? frame.height : frame.height * 9 / 16)
        y: frame.height - height + (frame.pageRoute ? frame.pageRoute.incomingOffset * height : 0) + offset

        Rectangle {
            id: surface
            anchors.fill: parent
            // A colour, or the name of a theme colour, which follows the theme while the sheet is open.
            readonly property var background: frame.pageRoute ? frame.pageRoute.backgroundColor : undefined
            color: background === undefined || background === null ? frame.surfaceColor
                 : typeof background === "string" && Theme.colors[background] !== undefined ? Theme.colors[background]
                 : background
            radius: 28
            clip: true
            // Square bottom corners.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.radius
                color: parent.color
            }
            // Content taller than the sheet scrolls, with a drag or the wheel; a wheel it does not
            // take goes on to the barrier, never to the page under it.
            Flickable {
                id: sheetScroll
                objectName: "sheetScroll"
                anchors.fill: parent
                contentWidth: width
                contentHeight: sheetColumn.implicitHeight
                interactive: contentHeight > height + 0.5
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: sheetColumn
                    width: sheetScroll.width
                    SheetHandle {
                        visible: frame.pageRoute ? frame.pageRoute.showHandle : false
                        anchors.horizontalCenter: parent.horizontalCenter
                    }
                    Item {
                        id: sheetContent
                        width: parent.width
                        implicitHeight: childrenRect.height
                        height: implicitHeight
                    }
                }
            }
        }
        Component.onCompleted: if (frame.isSheet) {
            const content = frame.build(sheetContent)
            if (content) content.width = Qt.binding(() => sheetContent.width)
        }
    }

    // A dialog takes the keys; Enter runs its default answer (`acceptDefault()`), also from a
    // one-line field inside it.
    FocusScope {
        id: dialog
        property Item content: null
        visible: frame.pageRoute && frame.pageRoute.kind === PageRoute.Dialog
        enabled: frame.pageRoute ? frame.pageRoute.interactive : false
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
        opacity: frame.pageRoute ? 1 - frame.pageRoute.incomingOffset : 0
        scale: 0.9 + 0.1 * opacity
        function acceptDefault(event) {
            if (!content || typeof content.acceptDefault !== "function" || !frame.pageRoute.interactive) return
            content.acceptDefault()
            event.accepted = true
        }
        Keys.onReturnPressed: (event) => acceptDefault(event)
        Keys.onEnterPressed: (event) => acceptDefault(event)
        Component.onCompleted: if (frame.pageRoute && frame.pageRoute.kind === PageRoute.Dialog) {
            forceActiveFocus()
            content = frame.build(dialog)
        }
    }

    // ---- overlays
    Item {
        id: overlay
        visible: frame.isOverlay
        enabled: frame.pageRoute ? frame.pageRoute.interactive : false
        width: frame.width
        height: frame.height
        opacity: frame.isOverlay ? 1 - frame.pageRoute.incomingOffset : 1
        Component.onCompleted: if (frame.isOverlay) {
            const content = frame.build(overlay)
            if (content) {
                content.width = Qt.binding(() => overlay.width)
                content.height = Qt.binding(() => overlay.height)
                content.forceActiveFocus()
            }
        }
    }
}
