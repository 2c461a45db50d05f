#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace orvel {
class ProviderContainer;
}

namespace orvel::chats {

// The block confirmation: title, text and the two actions in order (cancel, then block in the
// danger colour under the element key "confirm-block").
struct ConfirmBlockDialog {
    QString title;
    QString text;
    QString cancelLabel;
    QString confirmLabel;
    QString confirmKey = QStringLiteral("confirm-block");
};
ConfirmBlockDialog confirmBlockDialog(const QString& peerName);

// What blocking needs of the screen it runs from.
class BlockScreen {
public:
    virtual ~BlockScreen() = default;
    // False once the screen is no longer shown.
    virtual bool isShown() const = 0;
    // Shows the dialog modally: true for block, false for cancel, none when dismissed.
    virtual QCoro::Task<std::optional<bool>> confirmBlock(ConfirmBlockDialog dialog) = 0;
    // A 4-second notice.
    virtual void showSnack(const QString& text) = 0;
};

// Confirms, then blocks: true when the person is now blocked. A failed request shows the
// no-connection notice and answers false.
QCoro::Task<bool> blockUser(ProviderContainer& container, std::shared_ptr<BlockScreen> screen, QString peerName,
                            QString userId);
// Unblocks without confirmation; a failed request shows its notice, success shows nothing.
QCoro::Task<> unblockUser(ProviderContainer& container, std::shared_ptr<BlockScreen> screen, QString userId);

}  // namespace orvel::chats
