#pragma once

#include <QDateTime>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "assistant/organiser/MyDayStore.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::organiser {

// What every organiser page shares: the shared document (loading, failed or shown), the change
// callback that applies a change and saves, and the notice for a refused change or failed save.
// Pages rebuild their data from the document and the current time.
class MyDayPageModel : public ScopedViewModel {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)  // "loading", "failed", "shown"
    Q_PROPERTY(QVariantMap hostTexts READ hostTexts NOTIFY changed)
public:
    using ScopedViewModel::ScopedViewModel;
    ~MyDayPageModel() override;

    QString status() const;
    QVariantMap hostTexts() const;
    const MyDayDocument* document() const { return store_ ? store_->document() : nullptr; }
    QDateTime now() const;

    // Clears the failed state and reads the document again.
    Q_INVOKABLE void retry();

    // Applies the change to the shared document and saves; a failure becomes a notice while the page lives.
    void changeMyDay(MyDayStore::Change change);
    // The same for what the user typed: a refused value changes nothing and comes back as its
    // sentence (for the dialog, which stays open); "" once the change is under way.
    QString changeMyDayChecked(MyDayStore::Change change);
    // A dialog saved with every field left empty is taken as cancelled.
    static bool nothingTyped(const QStringList& fields);

signals:
    void statusChanged();
    void changed();
    void notice(const QString& text);

protected:
    void attached() override;
    void retranslate() override { refresh(); }
    // Recomputes the page's values from document() and now(); called with a document only.
    virtual void rebuild() = 0;

private:
    void refresh();

    std::shared_ptr<MyDayStore> store_;
};

}  // namespace orvel::organiser
