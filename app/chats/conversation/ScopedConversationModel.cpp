/*
 * Binds a view model to its provider container, once, and lowers a shared flag on destruction that
 * outlives the model in its holders' copies.
 */
#include "chats/conversation/ScopedConversationModel.h"

#include "chats/ChatsLog.h"
#include "foundation/providers/ProviderScope.h"

namespace orvel {

ScopedConversationModel::ScopedConversationModel(QObject* parent) : QObject(parent) {}

ScopedConversationModel::~ScopedConversationModel() { *alive_ = false; }

void ScopedConversationModel::attach(ProviderContainer& container) {
    if (container_) return;
    // Set before attached(), so that overrides can already use container().
    container_ = &container;
    attached();
}

void ScopedConversationModel::componentComplete() {
    if (container_) return;
    if (ProviderScope* scope = ProviderScope::of(this))
        attach(scope->container());
    else
        qCWarning(lcChats) << metaObject()->className() << "has no provider scope above it";
}

}  // namespace orvel
