#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "chats/conversation/AttachmentSource.h"
#include "core/text/AppStrings.h"
#include "data/store/FileNames.h"

namespace orvel {
class DesktopEventHub;
}

namespace orvel::chats {

class ChatFileSender;

// The last path segment after "/" or "\".
QString pathBaseName(const QString& path);
// "Фото", "Файл", "3 фото" or "2 файла".
QString formatAttachmentCount(int count, int photos, const AppStrings& strings = AppStrings::current());
int photoCountOf(const std::vector<PickedFile>& files);
// "Снимок 2025-03-01 14.05.09.png" from a local time.
QString screenshotFileName(const QDateTime& localTime, const AppStrings& strings = AppStrings::current());
// "Картинка.gif", ".webp", ".jpg" or ".png" by the MIME type.
QString insertedImageName(const QString& mimeType, const AppStrings& strings = AppStrings::current());
// "Не отправлено: a; b; c".
QString notSentText(const QStringList& failures, const AppStrings& strings = AppStrings::current());
// A caption the repository would refuse (longer than 4096 characters once trimmed).
bool captionTooLong(const QString& caption);

// What the confirmation sheet of picked files asks and answers.
struct ConfirmFilesRequest {
    std::vector<PickedFile> files;
    bool sendAsFile = false;
};
struct ConfirmFilesAnswer {
    bool sendAsFile = false;
    QString caption;
};

// The screen around the attachment flows: notices, the confirmation sheet, and whether it is still
// shown (results that arrive after it closed are dropped).
class ConversationUi {
public:
    virtual ~ConversationUi() = default;
    virtual bool isShown() const = 0;
    // Shown and in front of the user (the window active, the chat visible): what arrives is read.
    virtual bool isLookedAt() const { return isShown(); }
    virtual void showNotice(const QString& text) = 0;
    virtual void hideNotice() = 0;
    // None when the sheet was closed any other way than by its send button.
    virtual QCoro::Task<std::optional<ConfirmFilesAnswer>> confirmFiles(ConfirmFilesRequest request) = 0;
};

// Asks the host for files; paths that come back join the pending files.
// Without a file picker on the host, `unavailable` gets the notice that says so.
QCoro::Task<> attachFiles(std::shared_ptr<DesktopEventHub> hub, std::function<void(const QStringList&)> addPendingFiles,
                          std::function<void(const QString&)> unavailable = {});

// Clipboard files go to `sink`; else a clipboard picture is offered as a screenshot. False when
// nothing was taken (the field then pastes text).
QCoro::Task<bool> pasteIntoComposer(std::shared_ptr<ConversationUi> ui, std::shared_ptr<AttachmentSource> source,
                                    std::shared_ptr<ChatFileSender> sender, QString chatId,
                                    std::function<void(const QStringList&)> sink, QDateTime localNow);

// A picture committed by the keyboard.
QCoro::Task<> sendInsertedImage(std::shared_ptr<ConversationUi> ui, std::shared_ptr<ChatFileSender> sender,
                                QString chatId, QString mimeType, QByteArray bytes);

// The confirmation sheet, then the send with its notices.
QCoro::Task<> confirmAndSendFiles(std::shared_ptr<ConversationUi> ui, std::shared_ptr<ChatFileSender> sender,
                                  QString chatId, std::vector<PickedFile> files, bool sendAsFile = false);

}  // namespace orvel::chats
