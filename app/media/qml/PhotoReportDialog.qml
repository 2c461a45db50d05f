import QtQuick
import Orvel.Design

// Whether to attach the private photo to a report: "Без фото" answers false, the filled "Приложить"
// answers true. The screen around it dismisses it with no answer.
Rectangle {
    id: box
    property var texts: ({})
    signal answered(bool attachPhoto)

    objectName: "photo-report-dialog"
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
            objectName: "photo-report-title"
            width: parent.width
            text: box.texts.title || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            text: box.texts.text || ""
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
                objectName: "photo-report-without"
                label: box.texts.withoutPhoto || ""
                secondary: true
                action: function() { box.answered(false) }
            }
            Rectangle {
                objectName: "photo-report-attach"
                width: attach.implicitWidth + 36
                height: 44
                radius: 22
                color: Theme.colors.accent
                opacity: attachTap.highlight ? 0.8 : 1
                Accessible.role: Accessible.Button
                Accessible.name: attach.text
                Text {
                    id: attach
                    anchors.centerIn: parent
                    text: box.texts.attach || ""
                    textFormat: Text.PlainText
                    color: Theme.colors.solidSurface
                    font.family: Theme.bodyFamily
                    font.pixelSize: 16
                    font.weight: Font.Medium
                }
                Pressable {
                    id: attachTap
                    anchors.fill: parent
                    action: function() { box.answered(true) }
                }
            }
        }
    }
}
