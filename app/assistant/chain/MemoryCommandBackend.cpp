/*
 * Answers the user's commands to the memory itself and passes all other requests to the inner
 * answerer. A fact noticed in passing does both: it is offered to the memory, then the request
 * goes on. handOn also notes each request it passes on in lastRequest_, which a later "remember"
 * command can refer to.
 */
#include "assistant/chain/MemoryCommandBackend.h"

#include <stdexcept>

#include "assistant/AssistantLog.h"
#include "assistant/chain/MemoryCommands.h"
#include "assistant/chain/MemoryTexts.h"
#include "core/async/Spawn.h"
#include "core/storage/SecureStore.h"
#include "core/text/AppStrings.h"

namespace orvel::assistant {
namespace {

AssistantReply say(const QString& text) { return AssistantReply{text, std::nullopt}; }

QString listing(const std::vector<MemoryRecord>& records) {
    // At most 15 records are listed and the rest is given as a count: 17 records make 15 lines and
    // "… +2".
    if (records.empty()) return uiText(texts::memoryNothingYet);
    QStringList lines;
    for (std::size_t i = 0; i < records.size() && i < 15; ++i) lines << QStringLiteral("• ") + records[i].text;
    QString out = uiText(texts::memoryListHead) + lines.join(QLatin1Char('\n'));
    if (records.size() > 15) out += QStringLiteral("\n… +") + QString::number(records.size() - 15);
    return out + uiText(texts::memoryListTail);
}

}  // namespace

MemoryCommandBackend::MemoryCommandBackend(std::shared_ptr<AssistantBackend> inner,
                                           std::shared_ptr<AssistantMemory> memory)
    : inner_(std::move(inner)), memory_(std::move(memory)) {}

// Must be awaited by answer, whose self pointer keeps this object alive meanwhile.
QCoro::Task<AssistantReply> MemoryCommandBackend::handOn(QString text, ReplyProgress progress) {
    // Has to come before the text is moved away below. Memory commands answered here do not pass
    // this way, so they never replace the previous request.
    lastRequest_ = text.trimmed();
    const std::shared_ptr<AssistantBackend> inner = inner_;
    QCoro::Task<AssistantReply> asking = inner->ask(std::move(text), std::move(progress));
    co_return co_await std::move(asking);
}

QCoro::Task<AssistantReply> MemoryCommandBackend::answer(QString text, ReplyProgress progress) {
    const std::shared_ptr<AssistantBackend> self = shared_from_this();
    const std::shared_ptr<AssistantMemory> memory = memory_;
    // Without a memory nothing is classified, so every text goes on to the inner answerer.
    const std::optional<MemoryCommand> command = memory ? classifyMemoryCommand(text) : std::nullopt;
    if (!command) {
        QCoro::Task<AssistantReply> handed = handOn(std::move(text), std::move(progress));
        co_return co_await std::move(handed);
    }
    if (const auto* fact = std::get_if<ImplicitFactCommand>(&*command)) {
        // Noticed in passing: whether it was stored is not said, and a memory that cannot be
        // written never keeps the request from its answer.
        try {
            QCoro::Task<bool> noting = memory->rememberImplicit(fact->text, fact->negated);
            co_await std::move(noting);
        } catch (const std::runtime_error&) {
            // The memory could not be read or written.
        } catch (...) {
            // Only the error's type is logged, not the fact the user mentioned.
            QString type;
            describeError(std::current_exception(), &type);
            qCWarning(lcAssistant).noquote() << "noting a fact failed unexpectedly:" << type;
        }
        QCoro::Task<AssistantReply> handed = handOn(std::move(text), std::move(progress));
        co_return co_await std::move(handed);
    }
    // The commands below are answered here and never reach the inner answerer. Only the two errors
    // caught at the end become a reply; any other exception passes on to the caller.
    try {
        if (std::holds_alternative<ListMemoryCommand>(*command)) {
            // The records may be read only after loading has finished.
            QCoro::Task<> loading = memory->ensureLoaded();
            co_await std::move(loading);
            co_return say(listing(memory->records()));
        }
        if (std::holds_alternative<ForgetAllCommand>(*command)) {
            QCoro::Task<> clearing = memory->clearAll();
            co_await std::move(clearing);
            co_return say(uiText(texts::memoryErased));
        }
        if (const auto* forget = std::get_if<ForgetAboutCommand>(&*command)) {
            QCoro::Task<std::vector<MemoryRecord>> forgetting = memory->forgetAbout(forget->text);
            const std::vector<MemoryRecord> removed = co_await std::move(forgetting);
            if (removed.empty()) co_return say(uiText(texts::memoryNothingAbout));
            QStringList quoted;
            for (const MemoryRecord& r : removed) quoted << QStringLiteral("«") + r.text + QStringLiteral("»");
            co_return say(uiText(texts::memoryForgot) + quoted.join(QStringLiteral(", ")) + QLatin1Char('.'));
        }
        // The other kinds have returned by now. A new kind of command needs its own branch above,
        // or std::get throws std::bad_variant_access, which neither handler below catches.
        const auto& remember = std::get<RememberCommand>(*command);
        QString note = remember.text;
        // A short correction means little by itself, so it is stored with the request it refers
        // to: after "Столица Австралии?" the note "Канберра" becomes "На вопрос «Столица
        // Австралии?» правильно: Канберра". A note of three or more tokens is stored as it stands.
        if (remember.relatesToPrevious && lastRequest_ && memoryTokens(note).size() < 3) {
            // Bounds the stored note: of an 80-character request the first 60 characters and "…"
            // remain.
            const QString question =
                lastRequest_->size() > 60 ? lastRequest_->left(60) + QStringLiteral("…") : *lastRequest_;
            note = QStringLiteral("На вопрос «") + question + QStringLiteral("» правильно: ") + note;
        }
        QCoro::Task<MemorySaveResult> saving = memory->remember(note);
        const MemorySaveResult result = co_await std::move(saving);
        // The reply quotes the text of the stored record, not the note sent. Without a record it
        // gives the reason for the refusal, or nothing in its place if there is none.
        if (result.record)
            co_return say(uiText(texts::rememberedHead) + result.record->text + uiText(texts::rememberedTail));
        co_return say(uiText(texts::wontRememberHead) + result.refusal.value_or(QString()) + QLatin1Char('.'));
    } catch (const SecureStoreError&) {
        co_return say(uiText(texts::memoryUnavailable));
    } catch (const MemoryDocumentError&) {
        co_return say(uiText(texts::memoryUnavailable));
    }
}

}  // namespace orvel::assistant
