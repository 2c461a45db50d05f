#include "chats/payload/AttachmentPreview.h"

#include "chats/ChatsTexts.h"
#include "foundation/text/AppStrings.h"

namespace orvel {
namespace {

const QString kSeparator = QStringLiteral(" · ");

}  // namespace

QString privateOptionsLabel(const PrivateMediaOptions& options) {
    if (options.viewOnce) return uiText(chat_texts::oneView);
    if (options.ttlSeconds >= 1) return QString::number(options.ttlSeconds) + uiText(chat_texts::secondsSuffix);
    return {};
}

QString attachmentLabel(const Attachment& attachment) {
    QString label;
    if (attachment.kind == u"photo") label = uiText(chat_texts::photo);
    else if (attachment.kind == u"video") label = uiText(chat_texts::video);
    else if (attachment.kind == u"voice") label = uiText(chat_texts::voice);
    else label = uiText(chat_texts::filePrefix) + attachment.name;
    if (attachment.privateOptions) {
        const QString suffix = privateOptionsLabel(*attachment.privateOptions);
        if (!suffix.isEmpty()) label += kSeparator + suffix;
    }
    return label;
}

QString attachmentPreview(const Attachment& attachment, const QString& caption) {
    const QString label = attachmentLabel(attachment);
    return caption.isEmpty() ? label : label + kSeparator + caption;
}

}  // namespace orvel
