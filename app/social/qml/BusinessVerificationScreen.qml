import QtQuick
import Orvel.Design
import Orvel.Social

// Business verification ("/business"): the step of the server's verification state, then the plans
// once verified.
FormPage {
    id: screen
    property alias model: verification
    title: verification.texts.title
    back: verification.texts.back

    BusinessVerificationModel {
        id: verification
    }

    component BodyText: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textPrimary
        font.family: Theme.bodyFamily
        font.pixelSize: 14
        lineHeight: 1.45
    }
    component Heading: Text {
        x: 20
        width: parent ? parent.width - 40 : 0
        topPadding: 8
        bottomPadding: 8
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textPrimary
        font.family: Theme.bodyFamily
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }

    BodyText {
        objectName: "business-intro"
        x: 20
        width: parent.width - 40
        bottomPadding: 8
        text: verification.texts.intro
        color: Theme.colors.textSecondary
    }
    BodyText {
        objectName: "business-error"
        visible: verification.error !== ""
        x: 20
        width: parent.width - 40
        bottomPadding: 8
        text: verification.error
        color: Theme.colors.danger
    }

    // Step 1: the taxpayer number.
    InfoCard {
        objectName: "step-tin"
        visible: verification.step === "tin"
        heading: verification.texts.tinStep
        FormTextField {
            id: tinField
            objectName: "tin-field"
            width: parent.width
            label: verification.texts.tin
            hint: verification.texts.tinHint
            keyboardType: "number"
            onSubmitted: verification.submitTin(tinField.text)
            Component.onCompleted: {
                input.maximumLength = 12
                input.validator = digitsOnly
            }
            RegularExpressionValidator {
                id: digitsOnly
                regularExpression: /[0-9]*/
            }
        }
        actions: [
            LinkButton {
                objectName: "tin-find"
                label: verification.texts.find
                action: verification.busy ? null : () => verification.submitTin(tinField.text)
            }
        ]
    }

    // Step 2: the organisation found for the number.
    Heading {
        visible: verification.step === "choose_org"
        text: verification.texts.orgStep
    }
    Repeater {
        model: verification.step === "choose_org" ? verification.candidates : []
        InfoCard {
            id: orgCard
            required property var modelData
            objectName: "org-" + modelData.id
            heading: modelData.title
            note: modelData.note
            BodyText {
                objectName: "org-lines"
                text: modelData.lines
            }
            actions: [
                Repeater {
                    model: modelData.active ? 1 : 0
                    LinkButton {
                        objectName: "org-choose"
                        label: verification.texts.thatsMe
                        action: verification.busy ? null : () => verification.chooseOrg(orgCard.modelData.id)
                    }
                }
            ]
        }
    }
    LinkButton {
        objectName: "org-other-tin"
        visible: verification.step === "choose_org"
        x: 20
        secondary: true
        label: verification.texts.otherTin
        action: () => verification.enterOtherTin()
    }

    // Step 3: the person behind the organisation.
    InfoCard {
        objectName: "step-person"
        visible: verification.step === "confirm_person"
        heading: verification.texts.personStep
        BodyText {
            objectName: "person-text"
            text: verification.confirmText
        }
        actions: [
            LinkButton {
                objectName: "person-confirm"
                label: verification.texts.confirm
                action: verification.busy ? null : () => verification.confirmPerson()
            }
        ]
    }

    // Step 4: the main activity, and the licence it may need.
    Heading {
        visible: verification.step === "activity"
        text: verification.texts.activityStep
    }
    BodyText {
        objectName: "activity-hint"
        visible: verification.step === "activity" && verification.activityHint
        x: 20
        width: parent.width - 40
        bottomPadding: 8
        text: verification.texts.activityHint
        color: Theme.colors.textSecondary
    }
    Repeater {
        model: verification.step === "activity" ? verification.activities : []
        InfoCard {
            required property var modelData
            required property int index
            objectName: "activity-" + modelData.key
            heading: modelData.title
            note: modelData.note
            highlight: modelData.chosen
            actions: [
                LinkButton {
                    objectName: "activity-choose"
                    label: verification.texts.choose
                    action: verification.busy ? null : () => verification.chooseActivity(index)
                }
            ]
        }
    }
    InfoCard {
        objectName: "step-licence"
        visible: verification.licenceShown
        heading: verification.texts.licenceNeeded
        FormTextField {
            id: licenceField
            objectName: "licence-field"
            width: parent.width
            label: verification.texts.licenceNumber
            hint: verification.texts.licenceHint
        }
        actions: [
            LinkButton {
                objectName: "licence-send"
                label: verification.texts.send
                action: verification.busy ? null : () => verification.sendLicence(licenceField.text)
            }
        ]
    }

    // The states that only show where the verification stands.
    InfoCard {
        objectName: "step-status"
        visible: verification.statusTitle !== ""
        heading: verification.statusTitle
        highlight: verification.step === "verified"
        BodyText {
            objectName: "status-text"
            text: verification.statusText
        }
    }
    Loader {
        objectName: "business-plans"
        active: verification.step === "verified"
        width: parent.width
        sourceComponent: PlansSection {
            width: parent.width
            sector: verification.plansSector
            form: verification.plansForm
        }
    }
}
