import QtQuick
import Orvel.Design
import Orvel.Social

// The plans offered for a sector and legal form, the recommended one highlighted. Shows a 40-high gap
// while the plans load or when they could not be had.
Column {
    id: section
    property var sector: null
    property var form: null

    PlansSectionModel {
        id: plans
        sector: section.sector
        form: section.form
    }

    Item {
        objectName: "plans-waiting"
        visible: plans.plans.length === 0
        width: parent.width
        height: 40
    }
    Repeater {
        model: plans.plans
        InfoCard {
            required property var modelData
            objectName: modelData.key
            width: section.width
            heading: modelData.title
            note: modelData.note
            highlight: modelData.recommended
            Text {
                objectName: "plan-lines"
                width: parent.width
                text: modelData.lines
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 14
                lineHeight: 1.45
            }
            // Only a paid plan has the subscribe action.
            actions: [
                Repeater {
                    model: modelData.paid ? 1 : 0
                    LinkButton {
                        objectName: "plan-subscribe"
                        label: plans.subscribeLabel()
                        action: () => Kit.showSnack(section, plans.checkoutNotice())
                    }
                }
            ]
        }
    }
}
