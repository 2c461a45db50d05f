#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

#include "data/store/Attachment.h"

namespace orvel {
class ProviderContainer;
}

namespace orvel::media {

class WipeableBytes;

// The question before a private photo is reported: attach the photo or not.
struct PhotoReportDialog {
    QString title;
    QString text;
    QString withoutPhotoLabel;
    QString attachLabel;
};
PhotoReportDialog photoReportDialog();

// Reports the sender of a private photo to the moderators and answers the text to show. With `photo`
// holding its bytes the photo goes along as evidence (uploaded as "evidence.jpg", consent given);
// without a messages client nothing is sent and the answer says so. An ApiException answers its
// error text.
QCoro::Task<QString> reportMessage(ProviderContainer& container, QString conversationId,
                                   std::shared_ptr<WipeableBytes> photo, data::Attachment attachment,
                                   QString clientMessageId, QString targetUserId);

}  // namespace orvel::media
