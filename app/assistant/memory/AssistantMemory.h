#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "assistant/memory/MemoryDocuments.h"
#include "assistant/memory/MemoryText.h"
#include "core/providers/Providers.h"
#include "data/realtime/Completer.h"

namespace orvel {
class SecureStore;
}

namespace orvel::assistant {

// One remembered entry; a change makes a new record with the same id.
struct MemoryRecord {
    QString id;
    QString text;
    MemoryKind kind = MemoryKind::fact;
    bool alwaysApply = false;
    qint64 updatedAt = 0;
    int revision = 1;
    friend bool operator==(const MemoryRecord&, const MemoryRecord&) = default;
};

// What `remember` answers: the stored record, or why the text was refused.
struct MemorySaveResult {
    std::optional<MemoryRecord> record;
    std::optional<QString> refusal;
};

// The facts, tastes and rules the user asked the assistant to remember, on this device only: one
// JSON document {"on", "items"} in the secure store under the user's key, at most 200 records in
// the order they were added. Every text is screened first (memoryRefusalReason). Listeners hear
// `changed` after the first load and at the start of every save. Writes go out one after another in
// the order of the changes, so the store always ends with the latest state. A store that cannot be
// read (locked or absent keyring) leaves the memory unavailable: its operations fail with the
// store's error and the snapshot is empty.
class AssistantMemory : public QObject, public std::enable_shared_from_this<AssistantMemory> {
    Q_OBJECT
public:
    static constexpr int kMaxRecords = 200;
    using NowMs = std::function<qint64()>;

    // Without a store nothing is read or written: the list lives for the process only.
    AssistantMemory(std::shared_ptr<SecureStore> store, QString key, NowMs now);

    const QString& key() const { return key_; }
    // The first call starts the load; every later one waits for the same load.
    QCoro::Task<> ensureLoaded();
    bool loaded() const { return loadDone_.isCompleted(); }
    // The load failed: nothing can be read or changed until the store is built again.
    bool unavailable() const { return unavailable_; }

    const std::vector<MemoryRecord>& records() const { return records_; }
    bool enabled() const { return enabled_; }
    // The texts most relevant to `query` within the budgets, from what is loaded now.
    QStringList memorySnapshot(const QString& query, int charBudget = 1800, int itemBudget = 12) const;

    QCoro::Task<MemorySaveResult> remember(QString text);
    // A fact noticed inside an ordinary request; true when the list changed.
    QCoro::Task<bool> rememberImplicit(QString text, bool negated);
    QCoro::Task<std::vector<MemoryRecord>> forgetAbout(QString text);
    QCoro::Task<> forgetRecord(QString id);
    // None when saved, else the refusal or "запись уже удалена".
    QCoro::Task<std::optional<QString>> editText(QString id, QString text);
    QCoro::Task<> clearAll();
    QCoro::Task<> setEnabled(bool enabled);

    // The stored document of the current state.
    QString documentText() const;

signals:
    void changed();

private:
    QCoro::Task<> load();
    QCoro::Task<> save();
    int findReplaced(const QString& text) const;
    int findByTopic(const QString& topic) const;
    void makeRoom();
    MemoryRecord newRecord(const QString& text);
    MemoryRecord replaced(const MemoryRecord& old, const QString& text) const;
    QString newId();

    std::shared_ptr<SecureStore> store_;
    MemoryDocuments documents_;
    QString key_;
    NowMs now_;
    bool enabled_ = true;
    std::vector<MemoryRecord> records_;
    quint64 counter_ = 0;
    bool loadStarted_ = false;
    bool unavailable_ = false;
    data::Completer<void> loadDone_;
    data::Completer<void> lastWrite_;
};

// "ov.assistant.memory.v1", followed by "." and the user id while someone is signed in.
QString assistantMemoryKey(const std::optional<QString>& userId);

// The memory of the signed-in user (of nobody while signed out), loading from its first build on.
// Rebuilt with another key when the identity changes.
extern const Provider<std::shared_ptr<AssistantMemory>> assistantMemoryProvider;

}  // namespace orvel::assistant
