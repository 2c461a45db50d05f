#pragma once

#include <QVariantList>

#include "assistant/organiser/pages/MyDayPageModel.h"

namespace orvel::organiser {

// The habits page ("/habits"): today's total, the goal and the streak of each habit.
class HabitsPageModel : public MyDayPageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList habits READ habits NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    using MyDayPageModel::MyDayPageModel;

    QVariantList habits() const { return habits_; }
    QVariantMap texts() const;

    // One tap of the habit's button: logs its fixed amount.
    Q_INVOKABLE void log(const QString& habit);

protected:
    void rebuild() override;

private:
    QVariantList habits_;
};

}  // namespace orvel::organiser
