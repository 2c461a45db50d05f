import QtQuick
import Orvel.Design
import Orvel.Assistant

// "Здоровье" ("/health"): the consent card until the user agrees, then food, medicines and weight.
MyDaySection {
    id: screen
    property alias model: health
    pageModel: health

    HealthPageModel {
        id: health
        onNotice: (text) => Kit.showSnack(screen, text)
    }

    page: Component {
        FormPage {
            title: health.texts.title
            back: health.texts.back
            OrganiserCard {
                objectName: "consent"
                visible: !health.consent
                title: health.texts.diary
                BodyText { text: health.texts.consentBody }
                actions: [
                    LinkButton {
                        objectName: "consent-yes"
                        label: health.texts.agree
                        action: () => health.agree()
                    }
                ]
            }
            OrganiserCard {
                objectName: "nutrition"
                visible: health.consent
                title: health.texts.food
                metaText: health.goalNote
                LargeFigure { objectName: "kcal-eaten"; text: health.eatenFigure }
                Gap {}
                BodyText { objectName: "nutrition-summary"; text: health.nutrition }
                Repeater {
                    model: health.mealLines
                    delegate: SecondaryText {
                        required property string modelData
                        text: modelData
                    }
                }
                Gap { size: 4 }
                SecondaryText { text: health.texts.dishHint }
                actions: [
                    LinkButton {
                        objectName: "add-meal"
                        label: health.texts.logFood
                        action: () => screen.askFields(health.texts.mealDialog, health.texts.mealLabels,
                                                       (fields) => health.addMeal(fields))
                    }
                ]
            }
            OrganiserCard {
                objectName: "meds"
                visible: health.consent
                title: health.texts.meds
                BodyText { visible: health.medLines.length === 0; text: health.texts.noMeds }
                Repeater {
                    model: health.medLines
                    delegate: BodyText {
                        required property string modelData
                        text: modelData
                    }
                }
                Gap { size: 4 }
                SecondaryText { text: health.texts.medsHint }
                actions: [
                    LinkButton {
                        objectName: "add-med"
                        label: health.texts.add
                        action: () => screen.askFields(health.texts.medDialog, health.texts.medLabels,
                                                       (fields) => health.addMedicine(fields))
                    }
                ]
            }
            OrganiserCard {
                objectName: "weight"
                visible: health.consent
                title: health.texts.weight
                LargeFigure { objectName: "weight-figure"; visible: health.weightFigure !== ""; text: health.weightFigure }
                BodyText { visible: health.weightFigure === ""; text: health.texts.noEntries }
                actions: [
                    LinkButton {
                        objectName: "add-weight"
                        label: health.texts.logWeight
                        action: () => screen.askFields(health.texts.weightDialog, health.texts.weightLabels,
                                                       (fields) => health.addWeight(fields))
                    }
                ]
            }
            LinkButton {
                objectName: "revoke"
                visible: health.consent
                x: 16
                secondary: true
                label: health.texts.revoke
                // The whole diary goes: only after a yes.
                action: () => {
                    const route = Kit.showDialog(screen, eraseQuestion, {
                        question: health.texts.revokeQuestion, noLabel: health.texts.revokeKeep,
                        yesLabel: health.texts.revokeYes })
                    if (route) route.finished.connect((answer) => { if (answer === true && health) health.deleteDiary() })
                }
            }
        }
    }
    Component {
        id: eraseQuestion
        ConfirmQuestionDialog {}
    }
}
