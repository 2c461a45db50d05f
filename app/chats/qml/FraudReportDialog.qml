import QtQuick
import Orvel.Design
import Orvel.Chats

// The fraud report's confirmation: its explanation, the also-block box (ticked at first), then Cancel
// and Report. Report closes with the box's state.
Rectangle {
    id: box
    property string title
    property string text
    property string alsoBlockLabel
    property string cancelLabel
    property string confirmLabel
    property bool alsoBlock: true
    function acceptDefault() { FraudReport.report(box, box.alsoBlock) }

    width: 340
    height: content.implicitHeight + 40
    radius: 20
    color: Theme.colors.solidSurface

    Column {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 12

        Text {
            width: parent.width
            text: box.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Column {
            width: parent.width
            spacing: 8
            Text {
                objectName: "report-explain"
                width: parent.width
                text: box.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
            Item {
                id: alsoBlockRow
                objectName: "report-also-block"
                width: parent.width
                height: 44
                Accessible.role: Accessible.CheckBox
                Accessible.name: box.alsoBlockLabel
                Accessible.checked: box.alsoBlock
                Pressable {
                    id: toggle
                    anchors.fill: parent
                    action: function() { box.alsoBlock = !box.alsoBlock }
                }
                Rectangle {
                    id: tick
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    radius: 6
                    color: box.alsoBlock ? Theme.colors.accent : "transparent"
                    border.width: 2
                    border.color: box.alsoBlock ? Theme.colors.accent : Theme.colors.border
                    Text {
                        anchors.centerIn: parent
                        visible: box.alsoBlock
                        text: "✓"
                        color: "white"
                        font.pixelSize: 15
                        font.weight: Font.Bold
                    }
                }
                Text {
                    anchors.left: tick.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: box.alsoBlockLabel
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.colors.textPrimary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 15
                    font.underline: toggle.highlight
                }
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 16
            LinkButton {
                objectName: "cancel-report"
                label: box.cancelLabel
                secondary: true
                action: function() { FraudReport.cancel(box) }
            }
            LinkButton {
                objectName: "confirm-report"
                label: box.confirmLabel
                color: Theme.colors.danger
                action: function() { FraudReport.report(box, box.alsoBlock) }
            }
        }
    }
}
