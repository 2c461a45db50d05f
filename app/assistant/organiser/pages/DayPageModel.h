#pragma once

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariantList>

#include "assistant/organiser/DayPlan.h"
#include "assistant/organiser/pages/MyDayPageModel.h"

namespace orvel::organiser {

// The day page ("/day"): the day's brief, links to the other pages and the timeline, where a dose
// is marked as taken.
class DayPageModel : public MyDayPageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QVariantList timeline READ timeline NOTIFY changed)
    Q_PROPERTY(QVariantList links READ links NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    using MyDayPageModel::MyDayPageModel;

    QString heading() const { return heading_; }
    QString summary() const { return summary_; }
    QVariantList timeline() const { return timeline_; }
    QVariantList links() const;
    QVariantMap texts() const;

    // A tapped timeline row: an untaken dose becomes taken for the day the page was built for.
    Q_INVOKABLE void tapEntry(int index);
    // The "Добавить дело" dialog's texts (what, time, place).
    Q_INVOKABLE QString addPlan(const QStringList& fields);

protected:
    void rebuild() override;

private:
    QDate day_;
    QList<TimelineEntry> entries_;
    QString heading_;
    QString summary_;
    QVariantList timeline_;
};

}  // namespace orvel::organiser
