import QtQuick
import Orvel.Design
import Orvel.Assistant

// "Деньги" ("/money"): this month's spending, the budget, and the monthly payments.
MyDaySection {
    id: screen
    property alias model: money
    pageModel: money

    MoneyPageModel {
        id: money
        onNotice: (text) => Kit.showSnack(screen, text)
    }

    page: Component {
        FormPage {
            title: money.texts.title
            back: money.texts.back
            OrganiserCard {
                objectName: "expenses"
                title: money.texts.spending
                metaText: money.budgetNote
                LargeFigure { objectName: "month-spent"; text: money.spentFigure }
                Gap {}
                BodyText { objectName: "month-summary"; text: money.summary }
                Repeater {
                    model: money.categoryLines
                    delegate: SecondaryText {
                        required property string modelData
                        text: modelData
                    }
                }
                actions: [
                    LinkButton {
                        objectName: "add-expense"
                        label: money.texts.logExpense
                        action: () => screen.askFields(money.texts.expenseDialog, money.texts.expenseLabels,
                                                       (fields) => money.addExpense(fields))
                    },
                    LinkButton {
                        objectName: "set-budget"
                        secondary: true
                        label: money.texts.budget
                        action: () => screen.askFields(money.texts.budgetDialog, money.texts.budgetLabels,
                                                       (fields) => money.setBudget(fields))
                    }
                ]
            }
            OrganiserCard {
                objectName: "payments"
                title: money.texts.payments
                BodyText { visible: money.paymentLines.length === 0; text: money.texts.noPayments }
                Repeater {
                    model: money.paymentLines
                    delegate: BodyText {
                        required property string modelData
                        text: modelData
                    }
                }
                Gap { size: 4 }
                SecondaryText { text: money.texts.neverPays }
                actions: [
                    LinkButton {
                        objectName: "add-payment"
                        label: money.texts.add
                        action: () => screen.askFields(money.texts.paymentDialog, money.texts.paymentLabels,
                                                       (fields) => money.addPayment(fields))
                    }
                ]
            }
        }
    }
}
