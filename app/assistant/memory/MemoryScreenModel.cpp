/*
 * Connects the shared assistant memory to its list screen and its edit dialog. The list keeps no
 * copy of its own: its getters read the memory on every call, and the memory's change signal is
 * passed on so that QML reads them again. Edits run as coroutines that may outlast the view that
 * began them, so they hold the view through a QPointer and test it before reporting back. Failures
 * reach the user as a notice on the screen or as the dialog's error text.
 */
#include "assistant/memory/MemoryScreenModel.h"

#include <QPointer>

#include "assistant/chain/MemoryTexts.h"
#include "assistant/memory/AssistantMemory.h"
#include "assistant/memory/MemoryScreenTexts.h"
#include "core/async/Spawn.h"
#include "core/navigation/ScreenFlags.h"
#include "core/text/AppStrings.h"

namespace orvel::assistant {
namespace {

// There is no default branch, so a compiler can warn when a kind is added. A fact, or a value
// outside the enum, falls through to the last return.
QString kindLabel(MemoryKind kind) {
    switch (kind) {
        case MemoryKind::preference:
            return uiText(texts::kindPreference);
        case MemoryKind::rule:
            return uiText(texts::kindRule);
        case MemoryKind::fact:
            break;
    }
    return uiText(texts::kindFact);
}

}  // namespace

// Disconnects before the members are destroyed, so a signal raised while memory_ is released
// cannot reach a half-destroyed screen. A connection that was never made is harmless here.
MemoryScreenModel::~MemoryScreenModel() { QObject::disconnect(connection_); }

// Until this runs memory_ is null and the getters give their fallbacks: switched on, no records.
// The signal at the end makes bindings that were read earlier pick up the real values.
void MemoryScreenModel::attached() {
    memory_ = container()->read(assistantMemoryProvider);
    if (!memory_) return;
    connection_ = connect(memory_.get(), &AssistantMemory::changed, this, &MemoryScreenModel::changed);
    emit changed();
}

bool MemoryScreenModel::enabled() const { return memory_ ? memory_->enabled() : true; }

QVariantList MemoryScreenModel::records() const {
    QVariantList out;
    if (!memory_) return out;
    const std::vector<MemoryRecord>& records = memory_->records();
    // Walks the memory's order backwards: records stored as 1, 2, 3 are listed as 3, 2, 1.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        QString subtitle = kindLabel(it->kind);
        if (it->alwaysApply) subtitle += uiText(texts::alwaysApplied);
        // Record "7" gets the keys "memory-7" and "memory-del-7", so the row and its delete
        // control can be told apart.
        out.append(QVariantMap{{QStringLiteral("id"), it->id},
                               {QStringLiteral("key"), QStringLiteral("memory-") + it->id},
                               {QStringLiteral("deleteKey"), QStringLiteral("memory-del-") + it->id},
                               {QStringLiteral("title"), it->text},
                               {QStringLiteral("subtitle"), subtitle}});
    }
    return out;
}

// Built anew on each read; retranslate() emits textsChanged, which makes QML ask again after a
// language change.
QVariantMap MemoryScreenModel::texts() const {
    return {{QStringLiteral("clear"), uiText(texts::clearMemory)},
            {QStringLiteral("clearQuestion"), uiText(texts::clearMemoryQuestion)},
            {QStringLiteral("clearBody"), uiText(texts::clearMemoryBody)},
            {QStringLiteral("cleared"), uiText(texts::memoryCleared)},
            {QStringLiteral("cancel"), uiText(texts::cancelLabel)},
            {QStringLiteral("erase"), uiText(texts::eraseLabel)},
            {QStringLiteral("title"), uiText(texts::memoryTitle)},
            {QStringLiteral("back"), uiText(texts::memoryBack)},
            {QStringLiteral("explain"), uiText(texts::memoryExplain)},
            {QStringLiteral("switchTitle"), uiText(texts::rememberAndUse)},
            {QStringLiteral("offSubtitle"), uiText(texts::memoryOffSubtitle)},
            {QStringLiteral("empty"), uiText(texts::nothingRemembered)},
            {QStringLiteral("forgetAll"), uiText(texts::forgetEverything)},
            {QStringLiteral("forgetQuestion"), uiText(texts::forgetQuestion)},
            {QStringLiteral("forgetBody"), uiText(texts::forgetBody)}};
}

bool MemoryScreenModel::screenEnabled() const { return memoryScreenEnabled().value(); }

// Shared path of all changes made from the screen: waits for the task, reports a failure and, if
// asked, announces success. The caller must have checked memory_ already, since the task comes
// from it.
void MemoryScreenModel::run(QCoro::Task<> change, bool announceCleared) {
    // The lambda captures nothing on purpose. Parameters are moved into the coroutine's frame,
    // while captures would die with the temporary lambda at the first suspension.
    spawn(
        [](QCoro::Task<> change, QPointer<MemoryScreenModel> screen, bool announceCleared) -> QCoro::Task<> {
            try {
                co_await std::move(change);
            } catch (...) {
                // The store could not be read or written: the screen says so instead of pretending.
                if (screen) emit screen->notice(uiText(texts::memoryUnavailable));
                // Leaves here so that a failed erase is never announced as cleared.
                co_return;
            }
            if (screen && announceCleared) emit screen->cleared();
        }(std::move(change), QPointer<MemoryScreenModel>(this), announceCleared),
        QStringLiteral("assistant memory screen"));
}

void MemoryScreenModel::setEnabled(bool on) {
    if (memory_) run(memory_->setEnabled(on), false);
}

void MemoryScreenModel::forget(const QString& id) {
    if (memory_) run(memory_->forgetRecord(id), false);
}

// The only change that asks for the cleared signal; the others show just through the updated list.
void MemoryScreenModel::clearAll() {
    if (memory_) run(memory_->clearAll(), true);
}

void MemoryScreenModel::openScreen() {
    // Asks the flag again at the press, because screenEnabled is a CONSTANT property and QML may
    // still hold an earlier answer.
    if (memoryScreenEnabled().value()) pushRoute(QStringLiteral("/memory"));
}

void MemoryEditorModel::setRecordId(const QString& id) {
    // Setting the same id again stays silent, which keeps a QML binding from triggering itself.
    if (id == recordId_) return;
    recordId_ = id;
    emit changed();
}

QVariantMap MemoryEditorModel::texts() const {
    return {{QStringLiteral("title"), uiText(texts::editNote)},
            {QStringLiteral("cancel"), uiText(texts::cancelLabel)},
            {QStringLiteral("save"), uiText(texts::saveLabel)}};
}

void MemoryEditorModel::save(const QString& text) {
    if (!container()) return;
    const std::shared_ptr<AssistantMemory> memory = container()->read(assistantMemoryProvider);
    if (!memory) return;
    spawn(
        [](std::shared_ptr<AssistantMemory> memory, QString id, QString text,
           QPointer<MemoryEditorModel> dialog) -> QCoro::Task<> {
            // No answer means the edit was stored; a text is the reason it was not. An exception
            // is turned into such a text too, so both kinds of failure share the path below.
            std::optional<QString> answer;
            try {
                QCoro::Task<std::optional<QString>> editing = memory->editText(id, text);
                answer = co_await std::move(editing);
            } catch (...) {
                answer = uiText(texts::memoryUnavailable);
            }
            if (!dialog) co_return;
            if (!answer) {
                emit dialog->saved();
                co_return;
            }
            // A reason of "too short" is shown as "Won't save: too short", and the dialog stays
            // open because saved is not emitted.
            dialog->error_ = uiText(texts::wontSave) + *answer;
            emit dialog->changed();
        }(memory, recordId_, text, QPointer<MemoryEditorModel>(this)),
        QStringLiteral("assistant memory edit"));
}

}  // namespace orvel::assistant
