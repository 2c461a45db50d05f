/*
 * Sends a fraud report and keeps the local blocked list in step with it. reportFraud reads the
 * messages client, builds the JSON body, awaits the POST and then calls blockHere if the user or
 * the server's answer asks for a block. An exception from the POST skips the code after it, so the
 * blocked list stays as it was.
 */
#include "chats/scam/ScamReporter.h"

#include "chats/ChatsLog.h"
#include "core/providers/ProviderContainer.h"
#include "data/net/ApiClient.h"
#include "data/net/NetProviders.h"

namespace orvel::chats {

namespace {

constexpr qsizetype kReasonsInComment = 8;

// Marks the target blocked on this computer, as the server already did or as nothing was sent.
void blockHere(BlockedUsers& blocked, const QString& userId) {
    // An id already in the set changes nothing; otherwise a changed copy replaces the state
    // through setState.
    if (!blocked.mounted() || blocked.state().contains(userId)) return;
    QSet<QString> next = blocked.state();
    next.insert(userId);
    blocked.setState(std::move(next));
}

}  // namespace

QCoro::Task<ReportResult> ScamReporter::reportFraud(bool alsoBlock, QString conversationId, QStringList reasons,
                                                    QString targetUserId) {
    // The code after the await uses this reference and no member, but the container itself must
    // outlive the request.
    ProviderContainer& container = container_;
    const std::shared_ptr<data::ApiClient> client = container.read(data::messagesApiClientProvider);
    if (!client) {
        if (alsoBlock) blockHere(container.notifier(blockedUsersProvider), targetUserId);
        co_return ReportResult::notSent;
    }
    data::Json body = data::Json::object();
    body["target_user_id"] = targetUserId.toStdString();
    body["reason"] = "fraud";
    body["conversation_id"] = conversationId.toStdString();
    if (!reasons.isEmpty())
        body["comment"] =
            (QStringLiteral("Orvel на компьютере: ") + reasons.mid(0, kReasonsInComment).join(u", ")).toStdString();
    body["also_block"] = alsoBlock;
    const QString path = QStringLiteral("/msg/v1/reports");
    const data::Json answer = co_await client->apiPost(path, std::move(body));
    // A reply that is no object, or whose "blocked" is missing or not a boolean, counts as not
    // blocked instead of raising a JSON error.
    bool serverBlocked = false;
    if (answer.is_object())
        if (const auto it = answer.find("blocked"); it != answer.end() && it->is_boolean())
            serverBlocked = it->get<bool>();
    qCInfo(lcChats) << "fraud report sent";
    if (alsoBlock || serverBlocked) blockHere(container.notifier(blockedUsersProvider), targetUserId);
    co_return ReportResult::sent;
}

const Provider<std::shared_ptr<ScamReporter>> scamReporterProvider(
    QStringLiteral("scamReporterProvider"), [](Ref& ref) { return std::make_shared<ScamReporter>(ref.container()); });

}  // namespace orvel::chats
