/*
 * Holds the money page's finished strings between rebuilds. The getters return what rebuild() last
 * stored and compute nothing, and the changed signal tells QML to read them again. Until a
 * document is loaded they stay empty.
 */
#pragma once

#include <QStringList>
#include <QVariantList>

#include "assistant/organiser/pages/MyDayPageModel.h"

namespace orvel::organiser {

// The money page ("/money"): this month's spending by category, the budget and the monthly payments.
class MoneyPageModel : public MyDayPageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString budgetNote READ budgetNote NOTIFY changed)
    Q_PROPERTY(QString spentFigure READ spentFigure NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QStringList categoryLines READ categoryLines NOTIFY changed)
    Q_PROPERTY(QStringList paymentLines READ paymentLines NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    using MyDayPageModel::MyDayPageModel;

    QString budgetNote() const { return budgetNote_; }
    QString spentFigure() const { return spentFigure_; }
    QString summary() const { return summary_; }
    QStringList categoryLines() const { return categoryLines_; }
    QStringList paymentLines() const { return paymentLines_; }
    // Built on every call and not stored, so it follows the interface language as soon as changed
    // is emitted.
    QVariantMap texts() const;

    // Dialog results: (what for, amount), (amount), (what, day, amount).
    Q_INVOKABLE QString addExpense(const QStringList& fields);
    // Like its neighbours, returns an empty string when the dialog may close and otherwise the
    // sentence to show in it.
    Q_INVOKABLE QString setBudget(const QStringList& fields);
    Q_INVOKABLE QString addPayment(const QStringList& fields);

protected:
    void rebuild() override;

private:
    // Written by rebuild() alone; a change to the document reaches them through it.
    QString budgetNote_, spentFigure_, summary_;
    QStringList categoryLines_, paymentLines_;
};

}  // namespace orvel::organiser
