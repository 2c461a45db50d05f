#include "chats/conversation/BubbleTextFit.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace orvel::chats {

namespace {

// The room of a text that is not to wrap.
constexpr double kOneLine = 1e6;

// Some line of the document broke where its text has no line break.
bool wraps(const QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (layout && layout->lineCount() > block.text().count(QChar::LineSeparator) + 1) return true;
    }
    return false;
}

}  // namespace

void BubbleTextFit::setTarget(QQuickItem* target) {
    if (target == target_) return;
    QObject::disconnect(fontWatch_);
    target_ = target;
    // The edit lays its text out again for a new font; its width follows.
    if (target_) fontWatch_ = connect(target_, SIGNAL(fontChanged(QFont)), this, SLOT(refit()));
    newText();
    emit targetChanged();
}

void BubbleTextFit::setSource(LinkifiedTextModel* source) {
    if (source == source_) return;
    QObject::disconnect(sourceWatch_);
    source_ = source;
    if (source_) sourceWatch_ = connect(source_, &LinkifiedTextModel::htmlChanged, this, &BubbleTextFit::newText);
    newText();
    emit sourceChanged();
}

void BubbleTextFit::setRoom(double room) {
    if (room == room_) return;
    room_ = room;
    fit(false);
    emit roomChanged();
}

void BubbleTextFit::componentComplete() {
    QTextDocument* doc = document();
    if (!doc || !source_) {
        complete_ = true;
        return;
    }
    const double room = layoutRoom();
    target_->setWidth(room);
    doc->setTextWidth(room);
    textPending_ = false;
    const QString html = source_->html();
    if (html.isEmpty()) {
        complete_ = true;
        finish(room);
        return;
    }
    firstText_ = connect(target_, SIGNAL(textChanged()), this, SLOT(firstTextLaidOut()));
    target_->setProperty("text", html);
}

void BubbleTextFit::firstTextLaidOut() {
    QObject::disconnect(firstText_);
    complete_ = true;
    if (textPending_)
        fit(true);
    else
        finish(layoutRoom());
}

void BubbleTextFit::refit() { fit(false); }

void BubbleTextFit::newText() {
    textPending_ = true;
    fit(true);
}

QTextDocument* BubbleTextFit::document() const {
    if (!target_) return nullptr;
    auto* quick = target_->property("textDocument").value<QQuickTextDocument*>();
    return quick ? quick->textDocument() : nullptr;
}

double BubbleTextFit::layoutRoom() const { return room_ > 0 ? room_ : kOneLine; }

void BubbleTextFit::fit(bool newText) {
    QTextDocument* doc = document();
    if (!complete_ || !doc || !source_ || fitting_) return;
    fitting_ = true;
    const double room = layoutRoom();
    if (newText || textPending_) {
        QMetaObject::invokeMethod(target_, "deselect");
        // Emptied first, so the old text is not laid out again at the new room.
        if (target_->width() != room) doc->clear();
        target_->setWidth(room);
        doc->setTextWidth(room);
        layIn(*doc);
        textPending_ = false;
    } else {
        target_->setWidth(room);
    }
    finish(room);
    fitting_ = false;
}

void BubbleTextFit::layIn(QTextDocument& doc) const {
    if (source_->needsRichText()) {
        doc.setHtml(source_->html());
        return;
    }
    // The plain text with its line breaks as the rich form has them (line separators in one
    // paragraph), laid out once at the end of the edit; nothing of it is kept for undo.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    QTextBlockFormat block;
    if (source_->lineHeight() > 0) block.setLineHeight(source_->lineHeight(), QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(block);
    cursor.setCharFormat(QTextCharFormat());
    QString text = source_->shownText();
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    cursor.insertText(text);
    cursor.endEditBlock();
    doc.setUndoRedoEnabled(undo);
}

void BubbleTextFit::finish(double room) {
    QTextDocument* doc = document();
    if (!doc) return;
    const double width = wraps(*doc) ? room : std::min(room, doc->idealWidth());
    target_->setWidth(width);
    // An edit not yet complete lays out at its width only later; the end is measured on this layout.
    if (doc->textWidth() != width) doc->setTextWidth(width);
    QRectF end;
    QMetaObject::invokeMethod(target_, "positionToRectangle", Q_RETURN_ARG(QRectF, end),
                              Q_ARG(int, std::max(0, doc->characterCount() - 1)));
    lastLineEnd_ = end.x();
    emit fitted();
}

}  // namespace orvel::chats
