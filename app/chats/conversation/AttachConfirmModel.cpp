/*
 * Holds the user's choices for a set of picked files while the confirmation sheet is open, and
 * decides whether it may close. The request is fixed at construction, so the title, file list and
 * send label stay the same, while the switch and the caption change through setters that emit
 * changed().
 */
#include "chats/conversation/AttachConfirmModel.h"

#include "chats/conversation/ConversationTexts.h"
#include "design/kit/sheets/SheetRoutes.h"

namespace orvel::chats {

AttachConfirmModel::AttachConfirmModel(ConfirmFilesRequest request, QObject* parent)
    : QObject(parent),
      request_(std::move(request)),
      photos_(photoCountOf(request_.files)),
      sendAsFile_(request_.sendAsFile) {}

QString AttachConfirmModel::title() const { return formatAttachmentCount(int(request_.files.size()), photos_); }

QVariantList AttachConfirmModel::files() const {
    QVariantList out;
    // The kind is taken from the file name alone; the content is not looked at.
    for (const PickedFile& f : request_.files)
        out << QVariantMap{{QStringLiteral("name"), f.name},
                           {QStringLiteral("kind"), data::fileKindOf(f.name)},
                           {QStringLiteral("bytes"), f.bytes}};
    return out;
}

void AttachConfirmModel::setSendAsFile(bool on) {
    if (on == sendAsFile_) return;
    sendAsFile_ = on;
    emit changed();
}

QString AttachConfirmModel::switchTitle() const { return uiText(conversation_texts::uncompressed); }
QString AttachConfirmModel::switchSubtitle() const {
    return uiText(sendAsFile_ ? conversation_texts::uncompressedOn : conversation_texts::uncompressedOff);
}

void AttachConfirmModel::setCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    // Editing can only clear the error: it goes once the caption fits, and a caption that grows
    // too long is reported by confirm(), not while typing.
    if (!captionTooLong(caption_)) captionError_.clear();
    emit changed();
}

QString AttachConfirmModel::captionHint() const { return uiText(conversation_texts::caption); }

QString AttachConfirmModel::sendLabel() const {
    const qsizetype count = qsizetype(request_.files.size());
    // One file shows the bare word; three files add " (3)" to it.
    if (count == 1) return uiText(conversation_texts::send);
    return uiText(conversation_texts::send) + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")");
}

bool AttachConfirmModel::confirm() {
    if (captionTooLong(caption_)) {
        captionError_ = uiText(conversation_texts::captionTooLong);
        emit changed();
        return false;
    }
    return true;
}

void AttachConfirmModel::confirmAndClose(QQuickItem* context) {
    // A refused caption leaves the sheet open, with the error set by confirm().
    if (confirm()) design::popWithResult(context, true);
}

}  // namespace orvel::chats
