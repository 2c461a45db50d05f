import QtQuick
import Orvel.Design

// One assistant card (a `cardVariant` map) in the kit's InfoCard: the title as heading with the tag at
// its right, sup, sub, numbers, body, question box, sections and footer, and the actions and link as
// link buttons. It keeps no state: the caller passes `now` for expiry and the running action's id, and
// hears taps through actionTapped and linkTapped. An expired card is faded and its actions disabled.
InfoCard {
    id: root
    property var card: ({})
    property date now: new Date()
    property string busyActionId
    property bool linkEnabled: true
    signal actionTapped(string actionId)
    signal linkTapped(string text)

    readonly property AssistantCardModel cardModel: AssistantCardModel {
        card: root.card || {}
        now: root.now
        busyActionId: root.busyActionId
        linkEnabled: root.linkEnabled
    }

    function toneColor(role) {
        if (role === "danger") return Theme.colors.danger
        if (role === "warning") return Theme.colors.warning
        if (role === "positive") return Theme.signalColors.positive
        return Theme.colors.textPrimary
    }

    objectName: "assistant-card"
    heading: cardModel.heading
    note: cardModel.tag
    highlight: cardModel.highlight
    opacity: cardModel.expired ? 0.55 : 1

    Text {
        objectName: "card-sup"
        visible: text !== ""
        width: parent.width
        text: root.cardModel.supLine
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: root.cardModel.supDanger ? Theme.colors.danger : Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 14  // 13.5: Qt sizes text in whole pixels
    }
    Text {
        objectName: "card-sub"
        visible: text !== ""
        width: parent.width
        text: root.cardModel.sub
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 14  // 13.5
    }
    Item { visible: root.cardModel.numbers.length > 0; width: 1; height: 6 }
    Row {
        id: numbers
        objectName: "card-numbers"
        visible: root.cardModel.numbers.length > 0
        width: parent.width
        Repeater {
            model: root.cardModel.numbers
            delegate: Column {
                required property var modelData
                width: numbers.width / Math.max(1, root.cardModel.numbers.length)
                Text {
                    width: parent.width
                    text: modelData.l
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.colors.textSecondary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 13
                }
                Text {
                    objectName: "card-number-value"
                    width: parent.width - 4
                    height: 32
                    text: modelData.v
                    textFormat: Text.PlainText
                    color: root.toneColor(modelData.tone)
                    font.family: Theme.displayFamily
                    font.pixelSize: 26
                    lineHeight: 1.2
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                }
                Text {
                    visible: text !== ""
                    width: parent.width
                    text: modelData.s
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.colors.textSecondary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 13
                }
            }
        }
    }
    Item { visible: root.cardModel.body !== ""; width: 1; height: 4 }
    Text {
        objectName: "card-body"
        visible: text !== ""
        width: parent.width
        text: root.cardModel.body
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: root.toneColor(root.cardModel.bodyTone)
        font.family: Theme.bodyFamily
        font.pixelSize: 15
    }
    Item { visible: ask.visible; width: 1; height: 6 }
    Rectangle {
        id: ask
        objectName: "card-ask"
        visible: root.cardModel.askText !== ""
        width: parent.width
        height: visible ? askColumn.implicitHeight + 20 : 0
        radius: 12
        color: Theme.colors.neutralTint
        Column {
            id: askColumn
            x: 10
            y: 10
            width: parent.width - 20
            Text {
                visible: text !== ""
                width: parent.width
                text: root.cardModel.askHeading
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
            Text {
                width: parent.width
                text: root.cardModel.askText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
        }
    }
    Repeater {
        model: root.cardModel.sections
        delegate: Column {
            id: section
            required property var modelData
            width: parent ? parent.width : 0
            SectionCaption { text: section.modelData.h }
            Repeater {
                model: section.modelData.lines
                delegate: Item {
                    id: line
                    required property var modelData
                    width: section.width
                    implicitHeight: modelData.bullet ? bullet.implicitHeight : priced.implicitHeight + 4
                    BulletLine {
                        id: bullet
                        objectName: "card-bullet"
                        visible: line.modelData.bullet
                        width: parent.width
                        text: line.modelData.n
                    }
                    Row {
                        id: priced
                        objectName: "card-line"
                        visible: !line.modelData.bullet
                        y: 2
                        width: parent.width
                        Text {
                            width: parent.width - quantity.width - price.width
                            text: line.modelData.n
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.colors.textPrimary
                            font.family: Theme.bodyFamily
                            font.pixelSize: 15
                        }
                        Text {
                            id: quantity
                            objectName: "card-line-quantity"
                            visible: line.modelData.q !== ""
                            width: visible ? implicitWidth : 0
                            text: line.modelData.q + "  "
                            textFormat: Text.PlainText
                            color: Theme.colors.textSecondary
                            font.family: Theme.bodyFamily
                            font.pixelSize: 15
                        }
                        Text {
                            id: price
                            objectName: "card-line-price"
                            visible: line.modelData.s !== ""
                            width: visible ? implicitWidth : 0
                            text: line.modelData.s
                            textFormat: Text.PlainText
                            color: root.toneColor(line.modelData.tone)
                            font.family: Theme.bodyFamily
                            font.pixelSize: 15
                            font.weight: Font.Medium
                        }
                    }
                }
            }
            Text {
                objectName: "card-total"
                visible: text !== ""
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: section.modelData.total
                textFormat: Text.PlainText
                color: Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 15
                font.weight: Font.Medium
            }
        }
    }
    Item { visible: footer.visible; width: 1; height: 4 }
    Text {
        id: footer
        objectName: "card-footer"
        visible: text !== ""
        width: parent.width
        text: root.cardModel.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 13  // 12.5
    }

    actions: Repeater {
        model: root.cardModel.buttons
        delegate: LinkButton {
            required property var modelData
            objectName: modelData.link ? "card-open" : "card-action-" + modelData.id
            label: modelData.label
            secondary: modelData.secondary
            enabled: modelData.enabled
            action: modelData.enabled ? function() {
                if (modelData.link) root.linkTapped(modelData.label)
                else root.actionTapped(modelData.id)
            } : null
        }
    }
}
