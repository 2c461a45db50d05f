import QtQuick
import Orvel.Design

// The red fraud card: title, body, the buttons in the card's order and its source line.
Rectangle {
    id: root
    property var card: ({})
    signal actionTapped(string actionId)

    implicitHeight: column.implicitHeight + 28
    radius: 18
    color: Theme.colors.dangerTint
    border.width: 1
    border.color: Theme.colors.danger

    Column {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 8

        Text {
            width: parent.width
            text: root.card.title || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.danger
            font.family: Theme.bodyFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "fraud-card-body"
            width: parent.width
            text: root.card.body || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 15
        }
        Flow {
            width: parent.width
            spacing: 16
            Repeater {
                model: root.card.actions || []
                delegate: LinkButton {
                    required property var modelData
                    objectName: "card-action-" + modelData.id
                    label: modelData.text
                    secondary: !modelData.primary
                    colour: modelData.primary ? Theme.colors.danger : undefined
                    action: function() { root.actionTapped(modelData.id) }
                }
            }
        }
        Text {
            objectName: "fraud-card-source"
            width: parent.width
            text: root.card.source || ""
            textFormat: Text.PlainText
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 12
        }
    }
}
