#pragma once

#include <functional>
#include <memory>

#include "chats/conversation/ChatFileSender.h"
#include "media/send/FileReader.h"

namespace orvel::chats {
class ChatRepository;
}

namespace orvel::media {

class MediaApi;
class MediaBytesCache;
class OwnFiles;

// Turns local files into file messages: each checked against its limit, uploaded (or, without a
// server, given a local id), given a preview when it is a photo, sent, kept on this computer, and
// cached when a photo.
class MediaFileSender : public chats::ChatFileSender {
public:
    struct Services {
        std::function<QCoro::Task<std::shared_ptr<chats::ChatRepository>>()> repository;
        std::shared_ptr<MediaApi> api;  // none without a server
        std::shared_ptr<MediaBytesCache> cache;
        FileReader reader;
        std::shared_ptr<chats::AttachmentSource> source;  // may be none: photos go as picked
        std::shared_ptr<OwnFiles> ownFiles;               // keeps what was sent; may be none
    };
    explicit MediaFileSender(Services services) : services_(std::move(services)) {}

    QCoro::Task<chats::FileBatchResult> sendPickedFiles(QString chatId, QStringList paths) override;
    QCoro::Task<chats::FileBatchResult> sendFilesToChat(QString chatId, std::vector<chats::PickedFile> files,
                                                        bool asFiles, QString caption) override;

private:
    Services services_;
};

inline constexpr qint64 kPhotoLimit = 20LL * 1024 * 1024;
inline constexpr qint64 kFileLimit = 100LL * 1024 * 1024;

// 20 MiB for a photo, 100 MiB otherwise.
qint64 fileLimitOf(const QString& kind);

}  // namespace orvel::media
