/*
 * Writes a fixed line height into the block formats of a text document and repeats this when the
 * document reports a change. Target and height may be set in either order, since apply() does
 * nothing until both are there.
 */
#include "chats/bubble/TextLineHeight.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace orvel::chats {

void TextLineHeight::setTarget(QQuickItem* target) {
    if (target == target_) return;
    // Dropped first, or edits in the previous target's document would go on calling apply().
    QObject::disconnect(watch_);
    target_ = target;
    document_ = nullptr;
    if (target_)
        if (auto* quick = target_->property("textDocument").value<QQuickTextDocument*>())
            document_ = quick->textDocument();
    if (document_) watch_ = connect(document_, &QTextDocument::contentsChanged, this, &TextLineHeight::apply);
    apply();
    emit targetChanged();
}

void TextLineHeight::setLineHeight(double pixels) {
    if (pixels == lineHeight_) return;
    lineHeight_ = pixels;
    apply();
    emit lineHeightChanged();
}

void TextLineHeight::apply() {
    // Setting a block format makes the document report a change, which calls apply() again from
    // inside the loop; applying_ ends that inner call.
    if (!document_ || lineHeight_ <= 0 || applying_) return;
    applying_ = true;
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        // Blocks that already have this height are skipped, so a pass with nothing to do leaves
        // the document untouched.
        if (format.lineHeightType() == QTextBlockFormat::FixedHeight && format.lineHeight() == lineHeight_) continue;
        format.setLineHeight(lineHeight_, QTextBlockFormat::FixedHeight);
        QTextCursor(block).setBlockFormat(format);
    }
    applying_ = false;
}

}  // namespace orvel::chats
