import QtQuick
import QtQuick.Controls
import Orvel.Design

// A viewer page for anything but a photo: the file with its kind and size, then the download bar,
// the program warning or the open button; text and tables show a preview once downloaded.
Item {
    id: root
    required property var page
    signal open()

    Rectangle {
        visible: root.page.preview !== ""
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 64
        anchors.bottomMargin: 96
        radius: 14
        color: Theme.colors.cardSurface
        clip: true
        Loader {
            anchors.fill: parent
            active: root.page.preview !== ""
            sourceComponent: root.page.preview === "table" ? table : text
            Component { id: text; TextPreviewBody { text: root.page.previewText } }
            Component { id: table; DelimitedTextPreview { rows: root.page.rows; columns: root.page.columns } }
        }
    }

    Column {
        visible: root.page.preview === ""
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96
            height: 96
            radius: 24
            readonly property color kind: root.page.kindColor()
            color: Qt.rgba(kind.r, kind.g, kind.b, 0.18)
            GlyphIcon { anchors.centerIn: parent; name: root.page.kindIcon; size: 48; color: parent.kind }
        }
        Text {
            objectName: "viewer-file-name"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.page.fileName
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 6
            elide: Text.ElideRight
            color: "#F4F3EF"
            font.family: Theme.bodyFamily
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "viewer-file-info"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.page.infoLine
            textFormat: Text.PlainText
            color: Qt.rgba(0.957, 0.953, 0.937, 0.7)
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
        Text {
            objectName: "viewer-program"
            visible: root.page.program
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.page.programText
            textFormat: Text.PlainText
            color: Theme.colors.warning
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
        FileDownloadBar {
            visible: !root.page.program && !root.page.hasBytes
            anchors.horizontalCenter: parent.horizontalCenter
            page: root.page
        }
        Rectangle {
            objectName: "viewer-open-big"
            visible: !root.page.program && root.page.hasBytes
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(200, openText.implicitWidth + 40)
            height: 48
            radius: 24
            color: Theme.colors.accent
            Accessible.role: Accessible.Button
            Accessible.name: root.page.openLabel
            Text {
                id: openText
                anchors.centerIn: parent
                text: root.page.openLabel
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.bodyFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: root.open() }
        }
    }
}
