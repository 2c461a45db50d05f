#pragma once

#include <QStringList>
#include <QVariantList>

#include "assistant/organiser/pages/MyDayPageModel.h"

namespace orvel::organiser {

// The notes page ("/notes"): the search and the found notes, newest first.
class NotesPageModel : public MyDayPageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QVariantList notes READ notes NOTIFY changed)
    Q_PROPERTY(QString emptyLine READ emptyLine NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    using MyDayPageModel::MyDayPageModel;

    QString query() const { return query_; }
    void setQuery(const QString& query);
    QVariantList notes() const { return notes_; }
    // What shows instead of the list when nothing matches; empty while notes are listed.
    QString emptyLine() const { return emptyLine_; }
    QVariantMap texts() const;

    // The note dialog's texts: a non-empty first text becomes a note.
    Q_INVOKABLE QString addNote(const QStringList& fields);

protected:
    void rebuild() override;

private:
    QString query_;
    QVariantList notes_;
    QString emptyLine_;
};

}  // namespace orvel::organiser
