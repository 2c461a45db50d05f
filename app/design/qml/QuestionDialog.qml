import QtQuick
import Orvel.Design

// A question with two answers: title, text, then the cancel link (closes with false) and the
// danger-coloured action (closes with true). The keys name the parts for callers that look them up.
Rectangle {
    id: box
    property string title
    property string text
    property string cancelLabel
    property string confirmLabel
    property string titleKey
    property string cancelKey
    property string confirmKey
    // Enter answers with the action.
    function acceptDefault() { Kit.popTrue(box) }

    width: 320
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
            objectName: box.titleKey
            width: parent.width
            text: box.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            text: box.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 15
        }
        Row {
            anchors.right: parent.right
            spacing: 16
            LinkButton {
                objectName: box.cancelKey
                label: box.cancelLabel
                secondary: true
                action: function() { Kit.popFalse(box) }
            }
            LinkButton {
                objectName: box.confirmKey
                label: box.confirmLabel
                color: Theme.colors.danger
                action: function() { Kit.popTrue(box) }
            }
        }
    }
}
