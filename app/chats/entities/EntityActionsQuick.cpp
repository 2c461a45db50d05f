/*
 * Lets QML start the entity actions and carries their sheet and notices back into the scene. A tap
 * arrives as a variant map, is parsed, and runs as a spawned task with a screen built around the
 * tapped item. The sheet's row tap returns through choose(), whose index becomes the answer
 * chooseAction is waiting for.
 */
#include "chats/entities/EntityActionsQuick.h"

#include "chats/ChatsLog.h"
#include "chats/conversation/AttachmentSource.h"
#include "chats/conversation/QuickConversationUi.h"
#include "core/async/Clock.h"
#include "core/async/Spawn.h"
#include "core/providers/ProviderScope.h"
#include "design/kit/sheets/SheetRoutes.h"
#include "design/kit/snacks/SnackScope.h"

namespace orvel::chats {

QCoro::Task<std::optional<int>> QuickEntityScreen::chooseAction(QString title, QVariantList rows) {
    QQmlComponent* component = context_ ? chatsComponent(context_, "ChatEntitySheet") : nullptr;
    if (!component) co_return std::nullopt;
    design::SheetOptions options;
    options.properties = {{QStringLiteral("title"), title}, {QStringLiteral("rows"), rows}};
    const QVariant answer = co_await design::showSheet(context_, component, options);
    bool ok = false;
    const int index = answer.toInt(&ok);
    // A dismissed sheet yields an invalid variant, which toInt would turn into 0, the first row;
    // the validity checks keep the two apart.
    if (!answer.isValid() || !ok || index < 0 || index >= rows.size()) co_return std::nullopt;
    co_return index;
}

void QuickEntityScreen::showSnack(const QString& text) {
    if (!context_) return;
    if (design::SnackScope* scope = design::SnackScope::nearest(context_)) scope->queue()->show(text);
}

QCoro::Task<> entityActions(QQuickItem* context, MessageEntity entity, bool underFraudWarning) {
    std::shared_ptr<AttachmentSource> files;
    // With no scope above the item files stays null, and the actions then fall back to copying or
    // a notice.
    if (ProviderScope* scope = ProviderScope::of(context)) files = scope->container().read(attachmentSourceProvider);
    co_await entityActions(std::make_shared<QuickEntityScreen>(context), std::move(files), std::move(entity),
                           systemClock(), underFraudWarning);
}

void EntityActionsQml::run(QQuickItem* context, const QVariantMap& entity, bool underFraudWarning) const {
    std::optional<MessageEntity> tapped = messageEntityFromVariant(entity);
    // A map that does not parse as an entity is ignored silently.
    if (!tapped || !context) return;
    spawn(entityActions(context, std::move(*tapped), underFraudWarning), QStringLiteral("entity actions"));
}

bool EntityActionsQml::choose(QQuickItem* sheet, int index) const { return design::popWithResult(sheet, index); }

}  // namespace orvel::chats
