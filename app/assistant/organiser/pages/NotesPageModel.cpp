/*
 * Lists the notes that match the search and adds new ones. The query is the page's own state and
 * is not saved with the document; rebuild() applies it again after each document change. A note
 * added during a search therefore appears only if the search finds it.
 */
#include "assistant/organiser/pages/NotesPageModel.h"

#include "assistant/organiser/MyDayChanges.h"
#include "assistant/organiser/NoteSearch.h"
#include "assistant/organiser/pages/OrganiserTexts.h"
#include "core/text/Formatters.h"

namespace orvel::organiser {

void NotesPageModel::setQuery(const QString& query) {
    // Setting the same text again stops here, which spares a new search and keeps a two-way
    // binding from echoing.
    if (query == query_) return;
    query_ = query;
    // Before the document is loaded the query is just remembered, and the first rebuild applies
    // it.
    if (document()) rebuild();
    emit changed();
}

void NotesPageModel::rebuild() {
    notes_.clear();
    for (const NoteEntry& n : noteSearch(*document(), query_))
        notes_.append(QVariantMap{{QStringLiteral("key"), QStringLiteral("note-") + n.id},
                                  {QStringLiteral("title"), n.text},
                                  {QStringLiteral("subtitle"), formatDayMonthLong(n.at)}});
    emptyLine_.clear();
    // With no rows, an empty query gives the hint on adding notes, and any other query gives
    // "Nothing found."
    if (notes_.isEmpty()) emptyLine_ = uiText(query_.isEmpty() ? texts::notesHint : texts::nothingFound);
}

QVariantMap NotesPageModel::texts() const {
    return {{QStringLiteral("title"), uiText(texts::notes)},
            {QStringLiteral("back"), uiText(texts::myDay)},
            {QStringLiteral("searchHint"), uiText(texts::notesSearchHint)},
            {QStringLiteral("addNote"), uiText(texts::addNote)},
            {QStringLiteral("noteDialog"), uiText(texts::noteTitle)},
            {QStringLiteral("noteLabels"), QStringList{uiText(texts::noteText)}}};
}

QString NotesPageModel::addNote(const QStringList& fields) {
    if (nothingTyped(fields)) return {};
    // The first field exists, since an empty list has already returned above. The text is passed
    // on untrimmed.
    const QString text = fields.first();
    return changeMyDayChecked([text](MyDayDocument& d, const QDateTime& now) { organiser::addNote(d, text, now); });
}

}  // namespace orvel::organiser
