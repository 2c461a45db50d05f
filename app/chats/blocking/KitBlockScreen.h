#pragma once

#include <QPointer>
#include <QQuickItem>

#include "chats/blocking/BlockActions.h"

namespace orvel::chats {

// The block actions' view of a screen in the QML tree: shown while its item is visible in a window,
// notices through the kit's snack messenger, the confirmation as a kit dialog.
class KitBlockScreen final : public BlockScreen {
public:
    explicit KitBlockScreen(QQuickItem* context) : context_(context) {}

    bool isShown() const override;
    QCoro::Task<std::optional<bool>> confirmBlock(ConfirmBlockDialog dialog) override;
    void showSnack(const QString& text) override;

private:
    QPointer<QQuickItem> context_;
};

}  // namespace orvel::chats
