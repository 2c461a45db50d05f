#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "chats/conversation/AttachmentSource.h"
#include "core/providers/Providers.h"

namespace orvel::chats {

// What a batch of files came to: one failure text per file not sent, in file order, and how many went.
struct FileBatchResult {
    QStringList failures;
    int sent = 0;
};

// Turns local files into file messages of a chat (the media subsystem's part).
class ChatFileSender {
public:
    virtual ~ChatFileSender() = default;
    // Files waiting as paths (dropped or picked), sent without a caption.
    virtual QCoro::Task<FileBatchResult> sendPickedFiles(QString chatId, QStringList paths) = 0;
    // Picked files as bytes; the caption goes with the last one; `asFiles` sends photos as files.
    virtual QCoro::Task<FileBatchResult> sendFilesToChat(QString chatId, std::vector<PickedFile> files, bool asFiles,
                                                         QString caption) = 0;
};

using ChatFileSenderFactory = std::function<std::shared_ptr<ChatFileSender>(Ref&)>;

// The body of `chatFileSenderProvider`, set by the media area when it installs. Without it the
// provider yields none and the chat screen reports every file as not sent.
void installChatFileSender(ChatFileSenderFactory factory);

// The sender the chat screen uses.
extern const Provider<std::shared_ptr<ChatFileSender>> chatFileSenderProvider;

}  // namespace orvel::chats
