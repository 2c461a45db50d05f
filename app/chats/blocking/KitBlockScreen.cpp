/*
 * Ties the block actions to a QML item that is held weakly: once the item is gone, the screen
 * reads as not shown and its notices are dropped.
 */
#include "chats/blocking/KitBlockScreen.h"

#include <QQuickWindow>

#include "design/kit/Kit.h"
#include "design/kit/sheets/QuestionDialog.h"

namespace orvel::chats {

// QPointer turns null when the item is destroyed, so it is tested before window() and isVisible();
// a visible item without a window still counts as not shown.
bool KitBlockScreen::isShown() const { return context_ && context_->window() && context_->isVisible(); }

QCoro::Task<std::optional<bool>> KitBlockScreen::confirmBlock(ConfirmBlockDialog dialog) {
    return design::askQuestion(context_, {.title = dialog.title,
                                          .text = dialog.text,
                                          .cancelLabel = dialog.cancelLabel,
                                          .confirmLabel = dialog.confirmLabel,
                                          .key = QStringLiteral("confirm-block-dialog"),
                                          .titleKey = {},
                                          .cancelKey = QStringLiteral("cancel-block"),
                                          .confirmKey = dialog.confirmKey});
}

void KitBlockScreen::showSnack(const QString& text) {
    if (context_) design::Kit().showSnack(context_, text);
}

}  // namespace orvel::chats
