/*
 * Mirrors the shared list of pending files into a panel and sends them to the current chat. A
 * subscription made on attachment keeps the list current, while send() starts a coroutine that
 * reports progress through sending_ and leaves a note naming the files that failed. The note keeps
 * the panel visible after the list is emptied, until it is dismissed or another send begins.
 */
#include "chats/conversation/SendFilesPanelModel.h"

#include "chats/ChatsLog.h"
#include "chats/conversation/ChatFileSender.h"
#include "chats/conversation/ComposerFiles.h"
#include "chats/conversation/ConversationTexts.h"
#include "core/async/Spawn.h"
#include "core/host/DesktopProviders.h"

namespace orvel::chats {

SendFilesPanelModel::~SendFilesPanelModel() = default;

void SendFilesPanelModel::setChatId(const QString& id) {
    if (id == chatId_) return;
    chatId_ = id;
    emit chatIdChanged();
}

void SendFilesPanelModel::attached() {
    subscription_ = container()->listen(
        pendingFilesProvider,
        [this](const std::optional<QStringList>&, const QStringList& next) {
            pending_ = next;
            emit changed();
        },
        true);
}

QString SendFilesPanelModel::names() const {
    QStringList out;
    out.reserve(pending_.size());
    for (const QString& path : pending_) out << pathBaseName(path);
    return out.join(QStringLiteral(", "));
}

QString SendFilesPanelModel::countText() const {
    return sending_ ? uiText(conversation_texts::sendingNow) : AppStrings::current().filesToSendCount(pending_.size());
}

QVariantMap SendFilesPanelModel::texts() const {
    return {{QStringLiteral("gotIt"), uiText(conversation_texts::gotIt)},
            {QStringLiteral("remove"), uiText(conversation_texts::remove)},
            {QStringLiteral("send"), uiText(conversation_texts::send)}};
}

void SendFilesPanelModel::send() {
    // sending_ blocks a second batch while the first is still waiting.
    if (!container() || sending_ || pending_.isEmpty()) return;
    // The list is passed by value, so later changes to pending_ do not alter the running batch.
    spawn(runSendFilesSheet(pending_), QStringLiteral("send files"));
}

void SendFilesPanelModel::remove() {
    if (container()) container()->notifier(pendingFilesProvider).clearPendingFiles();
}

void SendFilesPanelModel::dismissNote() {
    if (!note_) return;
    note_.reset();
    emit changed();
}

QCoro::Task<> SendFilesPanelModel::runSendFilesSheet(QStringList paths) {
    std::shared_ptr<const bool> shown = alive();
    // Fetched before the wait, together with the alive flag, so the code after it has both at
    // hand.
    ProviderContainer* scope = container();
    sending_ = true;
    note_.reset();
    emit changed();
    const std::shared_ptr<ChatFileSender> sender = scope->read(chatFileSenderProvider);
    FileBatchResult result;
    try {
        // Thrown inside the try so that a missing sender ends like any other failed batch, with a
        // note.
        if (!sender) throw std::runtime_error("no file sender");
        result = co_await sender->sendPickedFiles(chatId_, paths);
    } catch (...) {
        // A failure that ends the batch: nothing further is known of which files went.
        qCWarning(lcChats) << "sending files failed:" << describeError(std::current_exception());
        // Partial results are discarded and every path is listed: with three files, the note names
        // all three even if one had gone.
        result.failures.clear();
        for (const QString& path : paths) result.failures << pathBaseName(path);
    }
    if (!*shown) co_return;  // the pending files stay for the next chat screen
    // The list is cleared whether or not files failed; failed ones live on only as names in the
    // note.
    scope->notifier(pendingFilesProvider).clearPendingFiles();
    sending_ = false;
    if (!result.failures.isEmpty()) note_ = notSentText(result.failures);
    emit changed();
}

}  // namespace orvel::chats
