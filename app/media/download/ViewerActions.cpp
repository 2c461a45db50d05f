/*
 * Runs the viewer's three file actions as coroutines: open elsewhere, save and forward. Opening
 * and saving need the finished bytes of the context's download and pass them to the attachment
 * source; forwarding needs just the attachment's record, so it works before the download is done.
 * A coroutine holds its own copy of the context, which keeps the download alive while it waits,
 * but the viewer may close in the meantime. Outcomes are told through the viewer's snack.
 */
#include "media/download/ViewerActions.h"

#include "chats/conversation/AttachmentSource.h"
#include "chats/conversation/FileHandoff.h"
#include "chats/conversation/ForwardSheet.h"
#include "chats/repository/ChatRepository.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/text/AppStrings.h"
#include "media/download/AttachmentDownloadState.h"

namespace orvel::media {

namespace {

QString stillLoading() {
    return uiText("Подождите — файл ещё загружается.", "Hold on — the file is still downloading.");
}

// The QPointer clears itself when the viewer is destroyed, so a text that arrives after a long
// wait is dropped.
void show(const ViewerContext& c, const QString& text) {
    if (c.viewer && c.showViewerSnack) c.showViewerSnack(text);
}

}  // namespace

QCoro::Task<> openInOtherApp(ViewerContext context, std::shared_ptr<chats::AttachmentSource> source) {
    const QString name = context.download->attachment().name;
    // Judged by the name alone and ahead of the bytes, so a program is refused even while it is
    // still loading.
    if (chats::isProgramOrShortcut(name)) {
        show(context,
             uiText("Это программа или ярлык — из чата не запускаем. Сохраните и проверьте антивирусом.",
                    "This is a program or shortcut — we don't run those from chats. Save it and scan it with an "
                    "antivirus."));
        co_return;
    }
    // A copy of the optional, so the bytes stay valid during the wait below whatever the download
    // does with its own.
    const std::optional<QByteArray> bytes = context.download->bytes();
    if (!bytes) {
        show(context, stillLoading());
        co_return;
    }
    // Awaited in a statement of its own (GCC 12: core/async/Spawn.cpp).
    bool opened = false;
    // Without a source `opened` stays false and the user gets the same text as when no app takes
    // the file.
    if (source) opened = co_await source->openExternally(name, *bytes);
    if (!opened)
        show(context, currentIsEnglish()
                          ? QStringLiteral("No app to open “%1”. Save the file instead.").arg(name)
                          : QStringLiteral("Нет приложения, чтобы открыть «%1». Сохраните файл.").arg(name));
}

QCoro::Task<> saveFromViewer(ViewerContext context, std::shared_ptr<chats::AttachmentSource> source) {
    const std::optional<QByteArray> bytes = context.download->bytes();
    if (!bytes) {
        show(context, stillLoading());
        co_return;
    }
    std::optional<QString> folder;
    if (source) folder = co_await source->storeInDownloads(context.download->attachment().name, *bytes);
    show(context,
         folder ? uiText("Сохранено: ", "Saved: ") + *folder : uiText("Не получилось сохранить.", "Couldn't save."));
}

QCoro::Task<> forwardFromViewer(ViewerContext context, ProviderContainer& container) {
    if (!context.viewer) co_return;
    const std::optional<data::ChatSummary> chat =
        co_await chats::showForwardSheet(context.viewer, container, context.chatId);
    // The viewer is checked again because it may have closed while the sheet was open; then
    // nothing is sent, even if a chat was chosen.
    if (!chat || !context.viewer) co_return;
    std::shared_ptr<chats::ChatRepository> repository = co_await container.readFuture(chats::chatRepositoryProvider);
    // An exception here leaves the coroutine, so the success text appears only after the send has
    // returned.
    co_await repository->sendFileMessage(chat->id, context.download->attachment(), QString());
    show(context, currentIsEnglish() ? QStringLiteral("Forwarded to “%1”").arg(chat->title)
                                     : QStringLiteral("Переслано в «%1»").arg(chat->title));
}

}  // namespace orvel::media
