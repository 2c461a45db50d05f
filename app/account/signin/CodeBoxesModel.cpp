/*
 * Passes incoming text through one filter before storing it; setText announces the change before
 * it signals completion.
 */
#include "account/signin/CodeBoxesModel.h"

#include <algorithm>

namespace orvel::account {

QString CodeBoxesModel::filterCode(const QString& raw, int length) {
    QString out;
    for (QChar c : raw) {
        if (out.size() >= length) break;
        // Compared with ASCII bounds because QChar::isDigit would also accept digits of other
        // scripts. With length 4, "12a-345" gives "1234".
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out.append(c);
    }
    return out;
}

void CodeBoxesModel::setLength(int length) {
    length = std::clamp(length, 1, 8);
    if (length == length_) return;
    length_ = length;
    emit lengthChanged();
    // Cuts the stored text to the new length: going from 6 to 4 turns "123456" into "1234" and
    // emits completed, while a greater length leaves the text as it is.
    setText(text_);
}

void CodeBoxesModel::setText(const QString& raw) {
    const QString next = filterCode(raw, length_);
    if (next == text_) {
        if (next != raw) emit textChanged();  // the view shows the filtered text again
        return;
    }
    text_ = next;
    emit textChanged();
    if (text_.size() == length_) emit completed(text_);
}

QString CodeBoxesModel::digitAt(int index) const {
    return index >= 0 && index < text_.size() ? QString(text_.at(index)) : QString();
}

void CodeBoxesModel::submit() {
    if (text_.size() == length_) emit completed(text_);
}

}  // namespace orvel::account
