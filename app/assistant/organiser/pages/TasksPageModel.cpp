/*
 * Turns the day document into the strings and maps that the tasks page shows, and the page's input
 * into changes to that document. rebuild() refills the cached alerts, count, tasks and deadlines
 * together, and their getters only hand these back. The edit methods leave the caches alone: each
 * passes a function that edits the document to changeMyDay or changeMyDayChecked, and the two
 * adding methods check the typed fields before that.
 */
#include "assistant/organiser/pages/TasksPageModel.h"

#include <algorithm>

#include "assistant/organiser/DayPlan.h"
#include "assistant/organiser/MyDayChanges.h"
#include "assistant/organiser/MyDayDates.h"
#include "assistant/organiser/TasksRules.h"
#include "assistant/organiser/pages/OrganiserTexts.h"
#include "core/text/Formatters.h"

namespace orvel::organiser {

void TasksPageModel::rebuild() {
    const MyDayDocument& d = *document();
    // One reading of the clock serves both alerts and deadlines. The this-> is needed because the
    // new local already hides the method inside its own initialiser.
    const QDateTime now = this->now();
    alerts_ = dayAlerts(d, now).mid(0, 5);
    const QList<TodoItem> open = openTodos(d);
    openCount_ = QString::number(open.size());
    todos_.clear();
    for (const TodoItem& t : open) {
        QString text = QStringLiteral("○  ") + t.title;
        if (t.due) {
            // Stored text that doesn't parse as an ISO date is shown as it stands: "2025-03-08"
            // gets formatted as day and month, while "soon" would appear unchanged.
            const QDate due = QDate::fromString(*t.due, Qt::ISODate);
            text += uiText(texts::dueSeparator) +
                    (due.isValid() ? formatDayMonthShort(QDateTime(due, QTime(0, 0))) : *t.due);
        }
        todos_.append(QVariantMap{{QStringLiteral("key"), QStringLiteral("todo-") + t.id},
                                  {QStringLiteral("id"), t.id},
                                  {QStringLiteral("text"), text}});
    }
    QList<QPair<QDate, QString>> dated;
    for (const DeadlineItem& item : d.deadlines) dated.append({nextDeadlineDate(item, now), item.title});
    // Sorts on real dates, before they become text. Being stable, it keeps document order within a
    // day: 12 May, 3 May, 12 May becomes 3 May, then the two of 12 May as they stood.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    deadlines_.clear();
    for (const auto& [date, title] : dated)
        deadlines_ << title + QStringLiteral(" — ") + formatDayMonthLong(QDateTime(date, QTime(0, 0)));
}

// The two labels in each label list stand in the order in which addTodo() and addDeadline() read
// their fields, so both sides must change together.
QVariantMap TasksPageModel::texts() const {
    return {{QStringLiteral("title"), uiText(texts::tasksAndDeadlines)},
            {QStringLiteral("back"), uiText(texts::myDay)},
            {QStringLiteral("toSortOut"), uiText(texts::toSortOut)},
            {QStringLiteral("tasks"), uiText(texts::tasks)},
            {QStringLiteral("add"), uiText(texts::add)},
            {QStringLiteral("allDone"), uiText(texts::allDone)},
            {QStringLiteral("deadlines"), uiText(texts::deadlines)},
            {QStringLiteral("addDeadline"), uiText(texts::addDeadline)},
            {QStringLiteral("noDeadlines"), uiText(texts::noDeadlines)},
            {QStringLiteral("taskDialog"), uiText(texts::taskDialog)},
            {QStringLiteral("taskLabels"), QStringList{uiText(texts::taskWhat), uiText(texts::taskDue)}},
            {QStringLiteral("deadlineDialog"), uiText(texts::deadlineDialog)},
            {QStringLiteral("deadlineLabels"), QStringList{uiText(texts::deadlineWhat), uiText(texts::deadlineDate)}}};
}

void TasksPageModel::markDone(const QString& taskId) {
    changeMyDay([taskId](MyDayDocument& d, const QDateTime&) { markTaskDone(d, taskId); });
}

QString TasksPageModel::addTodo(const QStringList& fields) {
    if (fields.size() < 2 || nothingTyped(fields)) return {};
    // The due date may be left empty, but what is typed there has to read as a date.
    if (!fields[1].isEmpty() && !parseDayMonth(fields[1], now())) return uiText(texts::unreadableDate);
    const QStringList f = fields;
    // The due text is parsed again here, against the time given to the change; the check above
    // only decides whether to go ahead.
    return changeMyDayChecked(
        [f](MyDayDocument& d, const QDateTime& now) { addTask(d, f[0], parseDayMonth(f[1], now), now); });
}

QString TasksPageModel::addDeadline(const QStringList& fields) {
    if (fields.size() < 2 || nothingTyped(fields)) return {};
    if (fields[0].isEmpty()) return uiText(texts::missingName);
    const std::optional<QDate> date = parseDayMonth(fields[1], now());
    if (!date) return uiText(texts::unreadableDate);
    const QString title = fields[0];
    const QDate when = *date;
    return changeMyDayChecked([title, when](MyDayDocument& d, const QDateTime& now) {
        // The namespace must be spelled out, since the method of the same name would otherwise be
        // found first.
        organiser::addDeadline(d, title, when, deadlineKindOf(title), now);
    });
}

}  // namespace orvel::organiser
