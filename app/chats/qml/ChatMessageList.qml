import QtQuick
import Orvel.Design
import Orvel.Chats

// The conversation's messages, newest at the bottom, built lazily; the jump button brings the newest
// back into view. A chat opens at its first unread message; PageUp, PageDown, Home and End scroll.
Item {
    id: root
    property var screen
    property bool wide: false
    readonly property alias list: list
    // Set once the first rows were placed (at the first unread, else the newest).
    property bool placed: false

    // Scrolls for a key; false when the key is not one of the list's. `homeEnd`: Home and End count too.
    function scrollKey(key, homeEnd) {
        if (!list.model || list.count === 0) return false
        const page = Math.max(40, list.height - 48)
        const top = list.originY - list.topMargin
        switch (key) {
        case Qt.Key_PageUp:
            toLatest.stop()
            list.contentY = Math.max(top, list.contentY - page)
            return true
        case Qt.Key_PageDown:
            toLatest.stop()
            list.contentY = Math.min(list.latestY, list.contentY + page)
            return true
        case Qt.Key_Home:
            if (!homeEnd) return false
            toLatest.stop()
            list.positionViewAtEnd()  // the oldest row is the last
            return true
        case Qt.Key_End:
            if (!homeEnd) return false
            toLatest.stop()
            list.positionViewAtBeginning()
            list.contentY = list.latestY  // past the bottom margin too
            return true
        }
        return false
    }
    function placeFirstRows() {
        if (placed || !list.model || list.count === 0) return
        placed = true
        const unread = list.model.unreadRow
        if (unread >= 0) Qt.callLater(() => list.positionViewAtIndex(unread, ListView.End))
    }
    // A right-click on the message of `row`.
    signal menuRequested(int row, Item item, real x, real y)
    readonly property bool showJump: list.contentHeight > 0 && list.distanceFromLatest > 0.9 * list.height

    ListView {
        id: list
        objectName: "message-list"
        anchors.fill: parent
        anchors.leftMargin: root.wide ? 24 : 14
        anchors.rightMargin: root.wide ? 24 : 14
        topMargin: root.wide ? 12 : 8
        bottomMargin: 8
        verticalLayoutDirection: ListView.BottomToTop
        // Rows scrolled past the top stay under the header, not over it.
        clip: true
        model: root.screen ? root.screen.messages : null
        reuseItems: true
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds
        // How far the view is scrolled up from the newest message.
        readonly property real latestY: originY + contentHeight - height + bottomMargin
        readonly property real distanceFromLatest: Math.max(0, latestY - contentY)
        delegate: ChatMessageRow {
            screen: root.screen
            contentWidth: list.width
            onMenuRequested: (item, x, y) => root.menuRequested(index, item, x, y)
        }
        activeFocusOnTab: true
        Keys.onPressed: (event) => { event.accepted = event.modifiers === Qt.NoModifier && root.scrollKey(event.key, true) }
        onCountChanged: {
            root.placeFirstRows()
            Qt.callLater(loadOlderIfNear)
            if (count < countBefore) {
                Qt.callLater(releasePooled)
                releaseAfterLayout.restart()
            }
            countBefore = count
        }
        // Rows let go leave their delegates in the reuse pool, which keeps them until the view
        // next lays out; they are released at once, and again once the rows left have settled.
        property int countBefore: 0
        function releasePooled() {
            reuseItems = false
            reuseItems = true
        }
        Timer {
            id: releaseAfterLayout
            interval: 300
            onTriggered: list.releasePooled()
        }
        Component.onCompleted: root.placeFirstRows()

        Connections {
            target: list.model
            ignoreUnknownSignals: true
            // Once the new row is laid out: the newest row (index 0) at the bottom.
            function onOwnMessageAdded() { Qt.callLater(() => { toLatest.stop(); list.positionViewAtBeginning() }) }
        }
        Connections {
            target: root.screen
            ignoreUnknownSignals: true
            function onMessageRowShown(row) { toLatest.stop(); list.positionViewAtIndex(row, ListView.Center) }
        }
        // Within two screens of the oldest loaded row, the page above it is loaded.
        readonly property bool nearOldest: count > 0 && contentY - originY < 2 * height
        onNearOldestChanged: loadOlderIfNear()
        function loadOlderIfNear() {
            if (nearOldest && model && model.hasOlder) model.loadOlder()
        }
        // Back at the newest messages, the pages loaded above them are let go.
        onMovementEnded: settleIfAtLatest()
        function settleIfAtLatest() {
            if (distanceFromLatest < 1 && root.screen && typeof root.screen.settleAtLatest === "function")
                root.screen.settleAtLatest()
        }
        NumberAnimation {
            id: toLatest
            target: list
            property: "contentY"
            duration: 320
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1, 1]
            onFinished: list.settleIfAtLatest()
        }
        function scrollToLatest() {
            const latest = latestY
            if (root.screen && typeof root.screen.hapticTick === "function") root.screen.hapticTick()
            if (Math.abs(contentY - latest) > 6 * height) contentY = latest - 2 * height
            toLatest.from = contentY
            toLatest.to = latest
            toLatest.restart()
        }
    }

    // The scrollbar: 8 px, rounded, its thumb follows the list and can be dragged.
    Item {
        id: bar
        objectName: "message-scrollbar"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 8
        visible: list.visibleArea.heightRatio < 1
        Rectangle {
            id: thumb
            width: 8
            radius: 4
            height: Math.max(24, bar.height * list.visibleArea.heightRatio)
            y: Math.min(bar.height - height, bar.height * list.visibleArea.yPosition)
            color: Qt.rgba(Theme.colors.textPrimary.r, Theme.colors.textPrimary.g, Theme.colors.textPrimary.b, 0.25)
        }
        MouseArea {
            anchors.fill: parent
            property real grab: 0
            onPressed: (mouse) => { grab = mouse.y - thumb.y }
            onPositionChanged: (mouse) => {
                const travel = Math.max(1, bar.height - thumb.height)
                const ratio = Math.max(0, Math.min(1, (mouse.y - grab) / travel))
                list.contentY = list.originY - list.topMargin + ratio * (list.contentHeight + list.topMargin + list.bottomMargin - list.height)
            }
        }
    }

    Rectangle {
        objectName: "scroll-down"
        width: 48
        height: 48
        radius: 24
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 14
        anchors.bottomMargin: 12
        color: Theme.colors.solidSurface
        border.color: Theme.colors.border
        scale: root.showJump ? 1 : 0
        visible: scale > 0
        Behavior on scale {
            enabled: !Theme.reducedMotion
            NumberAnimation { duration: 180; easing.type: Easing.Bezier; easing.bezierCurve: [0.175, 0.885, 0.32, 1.275, 1, 1] }
        }
        Accessible.role: Accessible.Button
        Accessible.name: root.screen ? root.screen.texts.jumpToLatest : ""
        Text {
            anchors.centerIn: parent
            text: "⌄"
            font.pixelSize: 30
            color: Theme.colors.textPrimary
        }
        TapHandler { onTapped: list.scrollToLatest() }
    }
}
