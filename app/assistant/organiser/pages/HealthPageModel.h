#pragma once

#include <QStringList>
#include <QVariantList>

#include "assistant/organiser/pages/MyDayPageModel.h"

namespace orvel::organiser {

// The health page ("/health"): the consent card, or today's food, the medicines and the weight.
class HealthPageModel : public MyDayPageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool consent READ consent NOTIFY changed)
    Q_PROPERTY(QString goalNote READ goalNote NOTIFY changed)
    Q_PROPERTY(QString eatenFigure READ eatenFigure NOTIFY changed)
    Q_PROPERTY(QString nutrition READ nutrition NOTIFY changed)
    Q_PROPERTY(QStringList mealLines READ mealLines NOTIFY changed)
    Q_PROPERTY(QStringList medLines READ medLines NOTIFY changed)
    Q_PROPERTY(QString weightFigure READ weightFigure NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    using MyDayPageModel::MyDayPageModel;

    bool consent() const { return consent_; }
    QString goalNote() const { return goalNote_; }
    QString eatenFigure() const { return eatenFigure_; }
    QString nutrition() const { return nutrition_; }
    QStringList mealLines() const { return mealLines_; }
    QStringList medLines() const { return medLines_; }
    // The last weight, or empty when none is recorded.
    QString weightFigure() const { return weightFigure_; }
    QVariantMap texts() const;

    Q_INVOKABLE void agree();
    Q_INVOKABLE void deleteDiary();
    // Dialog results: (dish, kcal), (name, dose, time), (kilograms). Texts that do not fit change nothing.
    Q_INVOKABLE QString addMeal(const QStringList& fields);
    Q_INVOKABLE QString addMedicine(const QStringList& fields);
    Q_INVOKABLE QString addWeight(const QStringList& fields);

protected:
    void rebuild() override;

private:
    bool consent_ = false;
    QString goalNote_, eatenFigure_, nutrition_, weightFigure_;
    QStringList mealLines_, medLines_;
};

}  // namespace orvel::organiser
