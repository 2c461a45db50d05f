/*
 * Asks the user for a chat and turns the answer back into a full chat record. showForwardSheet
 * passes plain rows to QML, suspends until the sheet answers, and looks the returned id up among
 * the same candidates. ForwardSheet::choose supplies that id when it closes the sheet.
 */
#include "chats/conversation/ForwardSheet.h"

#include "chats/conversation/ConversationTexts.h"
#include "chats/conversation/ForwardCandidates.h"
#include "chats/conversation/QuickConversationUi.h"
#include "chats/listing/ChatListProviders.h"
#include "core/text/AppStrings.h"
#include "design/kit/sheets/SheetRoutes.h"

namespace orvel::chats {

QCoro::Task<std::optional<data::ChatSummary>> showForwardSheet(QQuickItem* context, ProviderContainer& container,
                                                               QString currentChatId) {
    // The list is read once, so later changes do not reach the open sheet. While it has no value
    // yet, the sheet opens without rows.
    const AsyncValue<std::vector<data::ChatSummary>> list = container.read(chatListStreamProvider);
    const std::vector<data::ChatSummary> candidates =
        forwardCandidates(list.valueOrNull() ? *list.valueOrNull() : std::vector<data::ChatSummary>{}, currentChatId);
    QQmlComponent* component = chatsComponent(context, "ChatMessageForwardSheet");
    if (!component) co_return std::nullopt;
    QVariantList rows;
    for (const data::ChatSummary& c : candidates)
        rows << QVariantMap{{QStringLiteral("id"), c.id},
                            {QStringLiteral("title"), c.title},
                            {QStringLiteral("avatarId"), c.peerId.value_or(c.id)}};
    design::SheetOptions options;
    options.properties = {{QStringLiteral("title"), uiText(conversation_texts::forwardTitle)},
                          {QStringLiteral("emptyText"), uiText(conversation_texts::noOtherChats)},
                          {QStringLiteral("rows"), rows}};
    const QVariant answer = co_await design::showSheet(context, component, options);
    const QString chosen = answer.toString();
    // An empty answer selects nothing, and neither does an id outside the candidates; both end in
    // nullopt.
    for (const data::ChatSummary& c : candidates)
        if (!chosen.isEmpty() && c.id == chosen) co_return c;
    co_return std::nullopt;
}

bool ForwardSheet::choose(QQuickItem* context, const QString& chatId) const {
    return design::popWithResult(context, chatId);
}

}  // namespace orvel::chats
