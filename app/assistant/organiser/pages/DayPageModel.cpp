/*
 * Prepares the day page's heading, summary and timeline from the shared document and passes the
 * user's taps and new plans back as changes. rebuild keeps the timeline twice, as entries for the
 * logic and as maps for the page, in the same order, so a row index from the page fits both.
 * Changes go through the changeMyDay calls and not straight into the document.
 */
#include "assistant/organiser/pages/DayPageModel.h"

#include "assistant/organiser/MyDayChanges.h"
#include "assistant/organiser/pages/OrganiserTexts.h"
#include "core/text/Formatters.h"

namespace orvel::organiser {

// Requires a loaded document. The time is read once, so heading, summary and timeline all describe
// the same day even around midnight.
void DayPageModel::rebuild() {
    const QDateTime now = this->now();
    day_ = now.toLocalTime().date();
    QString weekday = formatWeekdayShort(now);
    if (!weekday.isEmpty()) weekday[0] = weekday[0].toUpper();
    heading_ = weekday + QStringLiteral(", ") + formatDayMonthLong(now);
    summary_ = daySummaryText(*document(), now);
    entries_ = dayTimeline(*document(), day_);
    timeline_.clear();
    for (const TimelineEntry& e : entries_) {
        const bool med = e.kind == QLatin1String("med");
        QString glyph = QStringLiteral("clock");
        if (med) glyph = QStringLiteral("heart");
        if (e.kind == QLatin1String("meal")) glyph = QStringLiteral("cake");
        // The key joins kind, time and reference, so two doses of one medicine at different times
        // get different keys. Only an untaken dose is tappable, the same condition tapEntry checks
        // again.
        timeline_.append(QVariantMap{
            {QStringLiteral("key"),
             QStringLiteral("tl-") + e.kind + QLatin1Char('-') + e.time + QLatin1Char('-') + e.ref},
            {QStringLiteral("title"), e.time + QStringLiteral("  ") + e.text},
            {QStringLiteral("glyph"), glyph},
            {QStringLiteral("subtitle"), e.detail},
            {QStringLiteral("value"), med ? uiText(e.taken ? texts::doseTaken : texts::markTaken) : QString()},
            {QStringLiteral("tappable"), med && !e.taken}});
    }
}

QVariantList DayPageModel::links() const {
    const auto link = [](const char* path, const TextPair& label) {
        return QVariantMap{{QStringLiteral("key"), QStringLiteral("go-") + QLatin1String(path)},
                           {QStringLiteral("path"), QLatin1String(path)},
                           {QStringLiteral("label"), uiText(label)}};
    };
    return {link("/health", texts::health), link("/tasks", texts::tasksAndDeadlines), link("/habits", texts::habits),
            link("/money", texts::money), link("/notes", texts::notes)};
}

// Inside this method texts::myDay still means the namespace, because a name before :: is looked up
// only among namespaces and types.
QVariantMap DayPageModel::texts() const {
    return {{QStringLiteral("title"), uiText(texts::myDay)},
            {QStringLiteral("back"), uiText(texts::profile)},
            {QStringLiteral("hint"), uiText(texts::dayHint)},
            {QStringLiteral("addPlan"), uiText(texts::addPlan)},
            {QStringLiteral("planDialog"), uiText(texts::newPlanTitle)},
            {QStringLiteral("planLabels"),
             QStringList{uiText(texts::planWhat), uiText(texts::planWhen), uiText(texts::planWhere)}}};
}

// Ignores an index outside the list and rows that are not untaken doses, so a late tap on a
// changed list does no harm beyond being dropped when the row no longer qualifies.
void DayPageModel::tapEntry(int index) {
    if (!document() || index < 0 || index >= entries_.size()) return;
    const TimelineEntry entry = entries_.at(index);
    if (entry.kind != QLatin1String("med") || entry.taken) return;
    // The day shown is recorded, not the current one, so a tap just after midnight still marks the
    // dose on the day the page displays. Entry and day are copied because rebuild replaces both
    // members.
    const QDate day = day_;
    changeMyDay([entry, day](MyDayDocument& d, const QDateTime&) { markDoseTaken(d, entry.ref, entry.time, day); });
}

QString DayPageModel::addPlan(const QStringList& fields) {
    // Too few fields, or a form left blank, changes nothing and gives an empty result. The size
    // check also protects the indexing of the three fields below.
    if (fields.size() < 3 || nothingTyped(fields)) return {};
    return changeMyDayChecked(
        [fields](MyDayDocument& d, const QDateTime& now) { addPlanItem(d, fields[0], fields[1], fields[2], now); });
}

}  // namespace orvel::organiser
