/*
 * Builds the one-line label of a file message in layers: a kind name, then the private-media
 * suffix, then the caption, joined by one shared separator. A layer whose text is empty is left
 * out together with its separator.
 */
#include "chats/payload/AttachmentPreview.h"

#include "chats/ChatsTexts.h"

namespace orvel::chats {
namespace {

const QString kSeparator = QStringLiteral(" · ");

}  // namespace

QString privateOptionsLabel(const data::PrivateMediaOptions& options, const AppStrings& strings) {
    // View-once wins when a time limit is set as well.
    if (options.viewOnce) return strings.pick(chat_texts::oneView);
    if (options.ttlSeconds >= 1) return QString::number(options.ttlSeconds) + strings.pick(chat_texts::secondsSuffix);
    return {};
}

QString attachmentLabel(const data::Attachment& attachment, const AppStrings& strings) {
    QString label;
    // A kind other than these three takes the file form with its name.
    if (attachment.kind == u"photo")
        label = strings.pick(chat_texts::photo);
    else if (attachment.kind == u"video")
        label = strings.pick(chat_texts::video);
    else if (attachment.kind == u"voice")
        label = strings.pick(chat_texts::voice);
    else
        label = strings.pick(chat_texts::filePrefix) + attachment.name;
    if (attachment.privateOptions) {
        const QString suffix = privateOptionsLabel(*attachment.privateOptions, strings);
        // Options with neither view-once nor a limit of at least 1 add nothing.
        if (!suffix.isEmpty()) label += kSeparator + suffix;
    }
    return label;
}

QString attachmentPreview(const data::Attachment& attachment, const QString& caption, const AppStrings& strings) {
    const QString label = attachmentLabel(attachment, strings);
    return caption.isEmpty() ? label : label + kSeparator + caption;
}

}  // namespace orvel::chats
