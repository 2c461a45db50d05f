import QtQuick
import Orvel.Design
import Orvel.Media

// A private photo behind the screen guard: hidden until the guard is in force and while a recording
// runs, with the viewer's watermark over it; Escape, the close button or dragging down closes it.
FocusScope {
    id: root
    property PrivatePhotoScreenModel screen

    objectName: "private-screen"
    anchors.fill: parent
    z: 1001
    focus: true
    Keys.onEscapePressed: root.screen.close()

    Rectangle { anchors.fill: parent; color: "black" }

    DismissibleViewer {
        anchors.fill: parent
        dismissAction: function() { root.screen.close() }

        Item {
            width: root.width
            height: root.height
            Text {
                objectName: "private-hidden"
                visible: root.screen && root.screen.hidden
                anchors.centerIn: parent
                text: root.screen ? root.screen.hiddenText : ""
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
            PrivateImage {
                objectName: "private-image"
                visible: root.screen && !root.screen.hidden && root.screen.photo
                anchors.fill: parent
                anchors.topMargin: 56
                screen: root.screen
            }
            Text {
                visible: root.screen && !root.screen.hidden && !root.screen.photo
                anchors.centerIn: parent
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.screen ? root.screen.otherKindText : ""
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
            PrivateWatermarkPainter {
                objectName: "private-watermark"
                visible: root.screen && !root.screen.hidden
                anchors.fill: parent
                enabled: false
                text: root.screen ? root.screen.watermark : ""
            }
            PointHandler {
                onActiveChanged: if (root.screen) root.screen.setHolding(active)
            }
        }
    }

    Rectangle {
        width: parent.width
        height: 56
        color: "black"
        Item {
            objectName: "private-close"
            width: 48
            height: 48
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            GlyphIcon { anchors.centerIn: parent; name: "x"; size: 24; colour: "white" }
            TapHandler { onTapped: root.screen.close() }
        }
        Text {
            objectName: "private-title"
            x: 60
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 72
            elide: Text.ElideRight
            text: root.screen ? root.screen.title : ""
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.bodyFamily
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
    }
}
