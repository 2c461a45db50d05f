#pragma once

#include <functional>
#include <memory>

#include "chats/conversation/ChatFileSender.h"

namespace orvel {

class ChatRepository;

// The stand-in file sender until the media subsystem serves the chat screen: files become file
// messages with local attachments (no upload), under the media limits (20 MiB for photos, 100 MiB
// otherwise), one after another.
class LocalFileSender : public ChatFileSender {
public:
    using RepositoryGetter = std::function<QCoro::Task<std::shared_ptr<ChatRepository>>()>;
    explicit LocalFileSender(RepositoryGetter repository) : repository_(std::move(repository)) {}

    QCoro::Task<FileBatchResult> sendPickedFiles(QString chatId, QStringList paths) override;
    QCoro::Task<FileBatchResult> sendFilesToChat(QString chatId, std::vector<PickedFile> files, bool asFiles,
                                                 QString caption) override;

private:
    RepositoryGetter repository_;
};

}  // namespace orvel
