import QtQuick
import Orvel.Design

// The caption under a page: six lines at most until tapped, then up to 40 % of the screen.
Flickable {
    id: box
    property alias text: caption.text
    property real screenHeight: 800
    property bool expanded: false

    height: Math.min(caption.implicitHeight, screenHeight * (expanded ? 0.4 : 0.12))
    contentHeight: caption.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    TextEdit {
        id: caption
        objectName: "viewer-caption"
        width: box.width
        readOnly: true
        selectByMouse: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: "#F4F3EF"
        font.family: Theme.bodyFamily
        font.pixelSize: 16  // 15.5: Qt sizes text in whole pixels
    }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: box.expanded = !box.expanded }
}
