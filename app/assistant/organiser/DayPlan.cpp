/*
 * Turns the stored day document into a timeline, a list of alerts and a short summary, without
 * changing the document. The timeline merges plans, medicine doses and meals by time; the alerts
 * put payments, deadlines and to-dos on one scale of days from today. The summary is built from
 * these two results and names only the first plan and the first alert, so the sort order of both
 * lists decides what the user is told.
 */
#include "assistant/organiser/DayPlan.h"

#include <algorithm>

#include "assistant/organiser/MyDayDates.h"
#include "assistant/organiser/MyDayFormat.h"

namespace orvel::organiser {

namespace {

const TextPair kToday{u"сегодня", u"today"};
const TextPair kTomorrow{u"завтра", u"tomorrow"};
const TextPair kOverdue{u"просрочено", u"overdue"};
const TextPair kNothingToday{u"Сегодня дел нет.", u"Nothing planned today."};
const TextPair kNothingScheduled{u"Сегодня дел в распорядке нет. Решить: ",
                                 u"Nothing on today's schedule. To sort out: "};
// This and the next text begin with a space because they follow another sentence in the summary.
const TextPair kMedications{u" Лекарств: ", u" Medications: "};
const TextPair kToSortOut{u" Решить: ", u" To sort out: "};

// A fixed date wins and the weekdays are then ignored. Without a date, an empty weekday set means
// every day; otherwise days count from Monday as 1, so {1, 3} is Monday and Wednesday.
bool occursOn(const PlanItem& item, const QDate& day) {
    if (item.date) return *item.date == dateKey(day);
    return item.weekdays.isEmpty() || item.weekdays.contains(day.dayOfWeek());
}

}  // namespace

// Gives "overdue" for -2, "tomorrow" for 1 and "in 4 d" for 4. The shortened Russian "дн." fits
// any number, so no plural forms are needed.
QString whenWord(qint64 offset, const AppStrings& s) {
    if (offset < 0) return s.pick(kOverdue);
    if (offset == 0) return s.pick(kToday);
    if (offset == 1) return s.pick(kTomorrow);
    if (s.language() == TextLanguage::En) return QStringLiteral("in %1 d").arg(offset);
    return QStringLiteral("через %1 дн.").arg(offset);
}

// A key other than these three becomes the title itself.
QString mealTitle(const QString& key, const AppStrings& s) {
    if (key == QLatin1String("breakfast")) return s.pick({u"Завтрак", u"Breakfast"});
    if (key == QLatin1String("lunch")) return s.pick({u"Обед", u"Lunch"});
    if (key == QLatin1String("dinner")) return s.pick({u"Ужин", u"Dinner"});
    return key;
}

QList<TimelineEntry> dayTimeline(const MyDayDocument& document, const QDate& day, const AppStrings& s) {
    QList<TimelineEntry> plans;
    for (const PlanItem& item : document.plan)
        if (occursOn(item, day))
            plans.append({item.at, item.title, QStringLiteral("plan"), item.place, false, item.id});
    QList<TimelineEntry> others;
    // Medicines appear only with the health consent; meals are listed either way.
    if (document.consent.health) {
        const QString key = dateKey(day);
        for (const Medicine& m : document.meds) {
            for (const QString& time : medicineTimes(m, document.mealTimes)) {
                const QString text = m.dose.isEmpty() ? m.name : m.name + QStringLiteral(", ") + m.dose;
                // A dose is marked by day, medicine and time together, so the mark stops matching
                // if the dose moves to another time.
                const bool taken = document.taken.contains(key + QLatin1Char('|') + m.id + QLatin1Char('|') + time);
                others.append({time, text, QStringLiteral("med"), QString(), taken, m.id});
            }
        }
    }
    for (const auto& [key, time] : document.mealTimes)
        others.append({time, mealTitle(key, s), QStringLiteral("meal"), QString(), false, QString()});
    // At equal times plans first in their order, then the others in the reverse of their collection.
    std::reverse(others.begin(), others.end());
    // With a plan, a dose and breakfast all at 08:00, the plan comes first, then breakfast, then
    // the dose.
    QList<TimelineEntry> all = plans + others;
    // Times are compared as text, which is right only when hours have two digits: "09:00" sorts
    // before "10:00", but "9:00" would not. The sort must be stable to keep the order prepared
    // above at equal times.
    std::stable_sort(all.begin(), all.end(), [](const TimelineEntry& a, const TimelineEntry& b) {
        if (a.time != b.time) return a.time < b.time;
        return a.kind == QLatin1String("plan") && b.kind != QLatin1String("plan");
    });
    return all;
}

QStringList dayAlerts(const MyDayDocument& document, const QDateTime& now, const AppStrings& s) {
    struct Alert {
        qint64 offset;
        QString text;
    };
    QList<Alert> alerts;
    // Offsets count calendar days, so a daylight-saving change never shifts them.
    for (const PaymentReminder& p : document.payments) {
        const qint64 offset = calendarDaysFrom(now, nextPaymentDate(p, now));
        // Payments show from three days ahead; one that is four days off is left out, while a
        // negative offset stays in as overdue.
        if (offset > 3) continue;
        QString text = p.title + QStringLiteral(" — ") + whenWord(offset, s);
        // An amount of zero or less is treated as not given, and the line ends after the day.
        if (p.amount > 0) text += QStringLiteral(", ") + formatWhole(p.amount, s) + QStringLiteral(" ₽");
        alerts.append({offset, text});
    }
    for (const DeadlineItem& d : document.deadlines) {
        const qint64 offset = calendarDaysFrom(now, nextDeadlineDate(d, now));
        // Each deadline brings its own warning period, unlike the fixed three days for payments.
        if (offset > d.warnDays) continue;
        alerts.append({offset, d.title + QStringLiteral(" — ") + whenWord(offset, s)});
    }
    const QString today = dateKey(now);
    for (const TodoItem& t : openTodos(document)) {
        // Comparing keys as text relies on dateKey giving strings that sort like dates. To-dos
        // without a due date never become alerts.
        if (!t.due || *t.due > today) continue;
        const bool dueToday = *t.due == today;
        // However late a to-do is, it counts as -1: enough to sort it before today's items, with
        // no exact number of days needed.
        alerts.append({dueToday ? 0 : -1, t.title + QStringLiteral(" — ") + s.pick(dueToday ? kToday : kOverdue)});
    }
    // The most urgent come first. Stability keeps payments before deadlines and deadlines before
    // to-dos on the same day: a payment and a deadline at 2 and a to-do at 0 come out as to-do,
    // payment, deadline.
    std::stable_sort(alerts.begin(), alerts.end(), [](const Alert& a, const Alert& b) { return a.offset < b.offset; });
    QStringList out;
    for (const Alert& a : alerts) out << a.text;
    return out;
}

QString daySummaryText(const MyDayDocument& document, const QDateTime& now, const AppStrings& s) {
    // Converted to local time first, because near midnight another time zone may already have a
    // different date.
    const QList<TimelineEntry> timeline = dayTimeline(document, now.toLocalTime().date(), s);
    QList<TimelineEntry> plans;
    qint64 doses = 0;
    for (const TimelineEntry& e : timeline) {
        if (e.kind == QLatin1String("plan")) plans << e;
        // Every time of a medicine is its own entry, so one taken at 08:00 and 20:00 adds two.
        if (e.kind == QLatin1String("med")) ++doses;
    }
    const QStringList alerts = dayAlerts(document, now, s);
    if (plans.isEmpty() && alerts.isEmpty()) return s.pick(kNothingToday);
    // At least one alert exists here, since the check above has handled the case where both lists
    // are empty; first() would fail on an empty one.
    if (plans.isEmpty()) return s.pick(kNothingScheduled) + alerts.first() + QLatin1Char('.');
    // The earliest plan of the whole day, even when its hour has passed, because only the date of
    // now is used for the timeline.
    const TimelineEntry& first = plans.first();
    const QString place = first.detail.isEmpty() ? QString() : QStringLiteral(", ") + first.detail;
    const QString dosePart = document.consent.health && doses >= 1
                                 ? s.pick(kMedications) + QString::number(doses) + QLatin1Char('.')
                                 : QString();
    const QString alertPart = alerts.isEmpty() ? QString() : s.pick(kToSortOut) + alerts.first() + QLatin1Char('.');
    // The optional pieces bring their own spaces and full stops, so an empty one drops out without
    // leaving a gap.
    return s.todaySummary(plans.size(), first.text, first.time, place, dosePart, alertPart);
}

}  // namespace orvel::organiser
