/*
 * Brings files into a chat from the host's picker, the clipboard or the keyboard. Paths from the
 * picker or clipboard are only handed to the caller's callback, while picture bytes become a named
 * PickedFile and go through confirmAndSendFiles. That coroutine asks for confirmation, checks the
 * caption, uploads and reports failures. Screen state can change during a wait, so isShown() is
 * asked again before more is shown. The small functions at the top build the names and notices
 * used on the way.
 */
#include "chats/conversation/ComposerFiles.h"

#include <algorithm>

#include "chats/ChatsLog.h"
#include "chats/conversation/ChatFileSender.h"
#include "chats/conversation/ComposerInput.h"
#include "chats/conversation/ConversationTexts.h"
#include "core/async/Spawn.h"
#include "core/host/DesktopEventHub.h"

namespace orvel::chats {

QString pathBaseName(const QString& path) {
    // With no separator both searches give -1, so the whole string is returned. For "a/b\c.png"
    // the later separator wins and the result is "c.png"; a path ending in a separator gives an
    // empty name.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

QString formatAttachmentCount(int count, int photos, const AppStrings& strings) {
    // A single file is named without a number, so it must be tested before the photo count. Three
    // files with two photos fall through to the general file wording.
    if (count == 1) return strings.pick(photos == 1 ? conversation_texts::onePhoto : conversation_texts::oneFile);
    if (photos == count) return strings.count(conversation_texts::photoCount, count);
    return strings.fileCount(count);
}

int photoCountOf(const std::vector<PickedFile>& files) {
    // The kind comes from the file name alone; the bytes are not looked at.
    return int(std::count_if(files.begin(), files.end(),
                             [](const PickedFile& f) { return data::fileKindOf(f.name) == QLatin1String("photo"); }));
}

QString screenshotFileName(const QDateTime& localTime, const AppStrings& strings) {
    // The time is formatted as given, so the caller converts it to local time first. Dots separate
    // the time parts because Windows file names can't hold colons.
    return strings.pick(conversation_texts::screenshotPrefix) +
           localTime.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")) + QStringLiteral(".png");
}

QString insertedImageName(const QString& mimeType, const AppStrings& strings) {
    // Other MIME types keep "png"; the bytes are not converted to match.
    QString extension = QStringLiteral("png");
    if (mimeType == QLatin1String("image/gif"))
        extension = QStringLiteral("gif");
    else if (mimeType == QLatin1String("image/webp"))
        extension = QStringLiteral("webp");
    else if (mimeType == QLatin1String("image/jpeg"))
        extension = QStringLiteral("jpg");
    return strings.pick(conversation_texts::imagePrefix) + extension;
}

QString notSentText(const QStringList& failures, const AppStrings& strings) {
    return strings.pick(conversation_texts::notSentPrefix) + failures.join(QStringLiteral("; "));
}

// Counted in UTF-16 units after trimming, so exactly 4096 still passes.
bool captionTooLong(const QString& caption) { return caption.trimmed().size() > kComposerMaxLength; }

QCoro::Task<> attachFiles(std::shared_ptr<DesktopEventHub> hub, std::function<void(const QStringList&)> addPendingFiles,
                          std::function<void(const QString&)> unavailable) {
    // Stays unset without a hub, which leads to the same notice as a hub that returns no list. An
    // empty list is different: it ends quietly, with neither callback run.
    std::optional<QStringList> paths;
    if (hub) {
        // Awaited in a statement of its own (GCC 12: core/async/Spawn.cpp).
        QCoro::Task<std::optional<QStringList>> picking = hub->pickFiles();
        paths = co_await std::move(picking);
    }
    if (!paths) {
        if (unavailable) unavailable(uiText(conversation_texts::noFilePicker));
        co_return;
    }
    if (!paths->isEmpty()) addPendingFiles(*paths);
}

QCoro::Task<bool> pasteIntoComposer(std::shared_ptr<ConversationUi> ui, std::shared_ptr<AttachmentSource> source,
                                    std::shared_ptr<ChatFileSender> sender, QString chatId,
                                    std::function<void(const QStringList&)> sink, QDateTime localNow) {
    if (!source) co_return false;
    const QStringList paths = co_await source->clipboardFiles();
    if (!paths.isEmpty()) {
        sink(paths);
        co_return true;
    }
    const std::optional<QByteArray> png = co_await source->clipboardImage();
    // False hands the paste back to the field, also when the screen closed during the clipboard
    // reads.
    if (!png || !ui->isShown()) co_return false;
    std::vector<PickedFile> files{PickedFile{screenshotFileName(localNow.toLocalTime()), *png}};
    // The paste is taken once the sheet is on its way; the send goes on by itself.
    spawn(confirmAndSendFiles(ui, std::move(sender), chatId, std::move(files)), QStringLiteral("composer paste"));
    co_return true;
}

QCoro::Task<> sendInsertedImage(std::shared_ptr<ConversationUi> ui, std::shared_ptr<ChatFileSender> sender,
                                QString chatId, QString mimeType, QByteArray bytes) {
    if (bytes.isEmpty()) co_return;
    std::vector<PickedFile> files{PickedFile{insertedImageName(mimeType), std::move(bytes)}};
    co_await confirmAndSendFiles(std::move(ui), std::move(sender), std::move(chatId), std::move(files));
}

QCoro::Task<> confirmAndSendFiles(std::shared_ptr<ConversationUi> ui, std::shared_ptr<ChatFileSender> sender,
                                  QString chatId, std::vector<PickedFile> files, bool sendAsFile) {
    // Both counts are taken now because the files are moved into the send before it finishes. The
    // request gets a copy for the same reason: the originals are still needed for the upload.
    const int count = int(files.size());
    const int photos = photoCountOf(files);
    // Built before the co_await (GCC 12: core/async/Spawn.cpp).
    ConfirmFilesRequest request{files, sendAsFile};
    const std::optional<ConfirmFilesAnswer> answer = co_await ui->confirmFiles(std::move(request));
    if (!answer || !ui->isShown()) co_return;
    const QString caption = answer->caption.trimmed();
    // The sheet refuses an over-long caption; nothing is uploaded for one that got past it.
    if (captionTooLong(caption)) {
        ui->showNotice(uiText(conversation_texts::captionTooLong));
        co_return;
    }
    // Lower-casing fits the count into the sentence: one photo gives "Sending photo…".
    ui->showNotice(uiText(conversation_texts::sendingPrefix) + formatAttachmentCount(count, photos).toLower() +
                   QStringLiteral("…"));
    FileBatchResult result;
    // Names are saved before the move so that a failure can still list them.
    QStringList names;
    for (const PickedFile& f : files) names << f.name;
    try {
        // Thrown inside the try so that a missing sender is logged and reported like a failed
        // upload.
        if (!sender) throw std::runtime_error("no file sender");
        result = co_await sender->sendFilesToChat(chatId, std::move(files), answer->sendAsFile, caption);
    } catch (...) {
        qCWarning(lcChats) << "sending picked files failed:" << describeError(std::current_exception());
        // An exception brings no result per file, so every name is listed as not sent.
        result.failures = names;
    }
    if (!ui->isShown()) co_return;
    // The progress notice goes first; a complete success leaves no notice behind.
    ui->hideNotice();
    if (!result.failures.isEmpty()) ui->showNotice(notSentText(result.failures));
}

}  // namespace orvel::chats
