import QtQuick

// The away summary card over its model (an AwayCard object), with the gap below it.
Item {
    id: root
    required property QtObject model
    property string listKey: model.listKey
    implicitWidth: 320
    implicitHeight: body.implicitHeight + model.bottomGap

    Column {
        id: body
        width: root.width
        spacing: 6

        Text {
            objectName: "away-sup"
            text: root.model.sup
            textFormat: Text.PlainText
            font.pixelSize: 12
            opacity: 0.7
        }
        Text {
            objectName: "away-title"
            text: root.model.title
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.bold: true
        }
        Repeater {
            model: root.model.sections
            delegate: Column {
                required property var modelData
                width: body.width
                spacing: 2
                Text {
                    text: modelData.heading
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.bold: true
                }
                Repeater {
                    model: modelData.lines
                    delegate: Text {
                        required property var modelData
                        text: "· " + modelData.text
                        textFormat: Text.PlainText
                        color: modelData.tone === "warn" ? "#b26a00" : "black"
                        wrapMode: Text.Wrap
                        width: body.width
                    }
                }
            }
        }
        Flow {
            width: body.width
            spacing: 8
            Repeater {
                model: root.model.actions
                delegate: Rectangle {
                    id: action
                    required property var modelData
                    objectName: "away-action-" + modelData.id
                    radius: 8
                    color: modelData.primary ? "#1f6feb" : "transparent"
                    border.width: modelData.primary ? 0 : 1
                    width: label.implicitWidth + 20
                    height: label.implicitHeight + 12
                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: action.modelData.text
                        textFormat: Text.PlainText
                        color: action.modelData.primary ? "white" : "black"
                    }
                    TapHandler {
                        onTapped: root.model.activate(action.modelData.id)
                    }
                }
            }
        }
    }
}
