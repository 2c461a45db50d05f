#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class QQuickItem;

namespace orvel::design {

// What the kit's question dialog shows, and the element keys of the dialog and its parts.
struct Question {
    QString title;
    QString text;
    QString cancelLabel;
    QString confirmLabel;
    QString key;
    QString titleKey;
    QString cancelKey;
    QString confirmKey;
};

// Asks on the navigator around `context`: true for the action, false for cancel, none when the dialog
// is dismissed or cannot be shown.
QCoro::Task<std::optional<bool>> askQuestion(QQuickItem* context, Question question);

}  // namespace orvel::design
