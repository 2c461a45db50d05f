import QtQuick
import Orvel.Design

// The assistant's yes/no question: the question as the title, "Нет" (closes with false) and the filled
// "Да" (closes with true). Closing it any other way is a no.
Rectangle {
    id: box
    property string question
    property string noLabel
    property string yesLabel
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
        spacing: 16
        Text {
            objectName: "confirm-question"
            width: parent.width
            text: box.question
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
        Row {
            anchors.right: parent.right
            spacing: 16
            LinkButton {
                objectName: "confirm-no"
                label: box.noLabel
                secondary: true
                action: function() { Kit.popFalse(box) }
            }
            Rectangle {
                objectName: "confirm-yes"
                width: yes.implicitWidth + 36
                height: 44
                radius: 22
                color: Theme.colors.accent
                opacity: yesTap.highlight ? 0.8 : 1
                Accessible.role: Accessible.Button
                Accessible.name: box.yesLabel
                Text {
                    id: yes
                    anchors.centerIn: parent
                    text: box.yesLabel
                    textFormat: Text.PlainText
                    color: Theme.colors.solidSurface
                    font.family: Theme.bodyFamily
                    font.pixelSize: 16
                    font.weight: Font.Medium
                }
                Pressable {
                    id: yesTap
                    anchors.fill: parent
                    action: function() { Kit.popTrue(box) }
                }
            }
        }
    }
}
