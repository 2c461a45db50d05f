#pragma once

#include <QStringList>
#include <QVariantList>

#include "assistant/organiser/pages/MyDayPageModel.h"

namespace orvel::organiser {

// The tasks and deadlines page ("/tasks"): what to sort out, the open tasks and the deadlines.
class TasksPageModel : public MyDayPageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList alerts READ alerts NOTIFY changed)
    Q_PROPERTY(QString openCount READ openCount NOTIFY changed)
    Q_PROPERTY(QVariantList todos READ todos NOTIFY changed)
    Q_PROPERTY(QStringList deadlines READ deadlines NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    using MyDayPageModel::MyDayPageModel;

    // The first five alerts.
    QStringList alerts() const { return alerts_; }
    QString openCount() const { return openCount_; }
    QVariantList todos() const { return todos_; }
    QStringList deadlines() const { return deadlines_; }
    QVariantMap texts() const;

    Q_INVOKABLE void markDone(const QString& taskId);
    // Dialog results: (what, due DD.MM) and (what, date DD.MM.YYYY).
    Q_INVOKABLE QString addTodo(const QStringList& fields);
    Q_INVOKABLE QString addDeadline(const QStringList& fields);

protected:
    void rebuild() override;

private:
    QStringList alerts_;
    QString openCount_;
    QVariantList todos_;
    QStringList deadlines_;
};

}  // namespace orvel::organiser
