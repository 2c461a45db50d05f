import QtQuick
import QtQuick.Controls
import Orvel.Design
import Orvel.Media

// A private photo behind the screen guard: hidden until the guard is in force and while a recording
// runs, with the viewer's watermark over it; Escape, the close button or dragging down closes it.
// Others' photos can be reported from the bar, after the question whether to attach the photo.
FocusScope {
    id: root
    property PrivatePhotoScreenModel screen

    objectName: "private-screen"
    anchors.fill: parent
    z: 1001
    focus: true
    Component.onCompleted: if (screen) screen.setScreen(root)
    Keys.onEscapePressed: {
        if (root.screen.reportAsked) root.screen.dismissReport()
        else root.screen.close()
    }

    Connections {
        target: root.screen
        function onSnack(text) { snacks.queue.show(text) }
    }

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
            GlyphIcon { anchors.centerIn: parent; name: "x"; size: 24; color: "white" }
            TapHandler { onTapped: root.screen.close() }
        }
        Text {
            objectName: "private-title"
            x: 60
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 72 - (report.visible ? report.width : 0)
            elide: Text.ElideRight
            text: root.screen ? root.screen.title : ""
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.bodyFamily
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
        Item {
            id: report
            objectName: "private-report"
            visible: root.screen && root.screen.reportable
            width: 48
            height: 48
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.Button
            Accessible.name: root.screen ? root.screen.reportTexts.action : ""
            ToolTip.visible: reportHover.hovered
            ToolTip.text: root.screen ? root.screen.reportTexts.action : ""
            GlyphIcon { anchors.centerIn: parent; name: "flag"; size: 22; color: "white" }
            HoverHandler { id: reportHover }
            TapHandler { onTapped: root.screen.confirmAndReportPhoto() }
        }
    }

    // The report question over a barrier; a tap beside it dismisses it with no answer.
    Rectangle {
        objectName: "photo-report-barrier"
        visible: root.screen && root.screen.reportAsked
        anchors.fill: parent
        color: "#8A000000"
        MouseArea {
            anchors.fill: parent
            onClicked: root.screen.dismissReport()
        }
        PhotoReportDialog {
            anchors.centerIn: parent
            texts: root.screen ? root.screen.reportTexts : ({})
            onAnswered: (attachPhoto) => root.screen.answerReport(attachPhoto)
        }
    }

    SnackHost { id: snacks; anchors.fill: parent }
}
