#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "assistant/organiser/MyDayDocument.h"
#include "core/providers/Provider.h"
#include "core/storage/PreferencesStore.h"

namespace orvel::organiser {

// The preferences key of the document.
inline constexpr const char* kMyDayKey = "personal.v1";

// Reads the stored document: defaults when there is none; MyDayStateError when it is damaged.
QCoro::Task<MyDayDocument> loadMyDay(std::shared_ptr<AsyncPreferences> preferences);
// Writes the whole document; fails when the preferences file could not be written.
QCoro::Task<> saveMyDay(std::shared_ptr<AsyncPreferences> preferences, MyDayDocument document);

// The one loaded document of the process, shared by every organiser page, so a page underneath never
// writes an older copy over what a page above it saved. Changes apply to it at once and are then
// written whole, in the order they were made.
class MyDayStore : public QObject {
    Q_OBJECT
public:
    enum class Status { Idle, Loading, Loaded, Failed };
    using Change = std::function<void(MyDayDocument& document, const QDateTime& now)>;

    MyDayStore(std::shared_ptr<AsyncPreferences> preferences, std::function<QDateTime()> clock);
    ~MyDayStore() override;

    Status status() const { return status_; }
    // The loaded document, or null.
    const MyDayDocument* document() const { return document_ ? &*document_ : nullptr; }
    QDateTime now() const { return clock_(); }

    // Starts reading unless the document is loaded or being read; after a failure it reads again.
    void startLoad();
    // Runs the change on the document, publishes it, then writes it. Throws the change's own error
    // (nothing changed) or the write's failure (the change stays in memory).
    QCoro::Task<> change(Change change);

signals:
    void statusChanged();
    void documentChanged();

private:
    QCoro::Task<> load();

    std::shared_ptr<AsyncPreferences> preferences_;
    std::function<QDateTime()> clock_;
    Status status_ = Status::Idle;
    std::optional<MyDayDocument> document_;
    quint64 loadGeneration_ = 0;
};

// Where the document is stored: the process preferences.
extern const Provider<std::shared_ptr<AsyncPreferences>> myDayPreferencesProvider;
extern const Provider<std::shared_ptr<MyDayStore>> myDayStoreProvider;

}  // namespace orvel::organiser
