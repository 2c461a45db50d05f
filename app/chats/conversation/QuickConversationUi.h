#pragma once

#include <QPointer>
#include <QQuickItem>
#include <memory>

#include "chats/conversation/ComposerFiles.h"

class QQmlComponent;

namespace orvel::chats {

// The conversation's notices and sheets in the QML tree around `view`: snacks of the nearest snack
// scope, the confirmation sheet on the nearest navigator. Shown while the view and its owner exist.
class QuickConversationUi : public ConversationUi {
public:
    QuickConversationUi(QQuickItem* view, std::shared_ptr<const bool> ownerAlive)
        : view_(view), ownerAlive_(std::move(ownerAlive)) {}

    bool isShown() const override { return view_ && *ownerAlive_; }
    bool isLookedAt() const override;
    void showNotice(const QString& text) override;
    void hideNotice() override;
    QCoro::Task<std::optional<ConfirmFilesAnswer>> confirmFiles(ConfirmFilesRequest request) override;

private:
    QPointer<QQuickItem> view_;
    std::shared_ptr<const bool> ownerAlive_;
};

// A component of the chats' QML module made in the engine of `context`; null without one.
QQmlComponent* chatsComponent(QQuickItem* context, const char* type);

}  // namespace orvel::chats
