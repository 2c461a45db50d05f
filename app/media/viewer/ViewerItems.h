#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "chats/repository/Contact.h"
#include "data/store/Attachment.h"
#include "data/store/ScreenRecords.h"

namespace orvel::media {

// One page of the media viewer.
struct ViewerItem {
    data::Attachment attachment;
    QString caption;
    QString authorLabel;
    std::optional<QDateTime> sentAt;
    QString chatId;
    QString messageId;
};

struct Gallery {
    std::vector<ViewerItem> items;  // never empty
    int index = 0;
};

// The viewer's pages for a tap on `attachment` of message `messageId`: every non-private photo and
// video of the chat for a photo or video, else every message carrying that very file; oldest first.
// A single page of the attachment alone while the chat's messages are not loaded.
Gallery attachmentGallery(const data::Attachment& attachment, const QString& chatId, const QString& messageId,
                          const std::vector<data::ChatMessage>& messages, const QString& selfId,
                          const std::vector<chats::Contact>& contacts);

}  // namespace orvel::media
