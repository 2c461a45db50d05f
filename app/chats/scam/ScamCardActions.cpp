/*
 * Carries out the buttons of a scam warning card. onScamCardAction picks the flow by action id:
 * blocking goes to blockUser, reporting to confirmFraudReport, and dismissing passes the message
 * id to dismissedScamWarningsProvider. The report flow asks through the screen's dialog, hands the
 * answer to the reporter and turns the result or an ApiException into a notice. The screen can go
 * while a task waits, so that flow asks isShown again after each await.
 */
#include "chats/scam/ScamCardActions.h"

#include "chats/ChatsLog.h"
#include "chats/scam/ScamReporter.h"
#include "chats/scam/ScamTexts.h"
#include "chats/scam/ScamWarnings.h"
#include "core/providers/ProviderContainer.h"
#include "core/text/AppStrings.h"
#include "data/net/ApiException.h"

namespace orvel::chats {

FraudReportDialog fraudReportDialog() {
    return {uiText(scam_texts::reportTitle), uiText(scam_texts::reportExplain), uiText(scam_texts::reportAlsoBlock),
            uiText(scam_texts::reportCancel), uiText(scam_texts::reportConfirm)};
}

namespace {

QString reportResultText(ReportResult result, bool alsoBlock) {
    if (result == ReportResult::sent) return uiText(alsoBlock ? scam_texts::sentBlocked : scam_texts::sent);
    return uiText(alsoBlock ? scam_texts::notSentBlocked : scam_texts::notSent);
}

}  // namespace

QCoro::Task<> confirmFraudReport(ProviderContainer& container, std::shared_ptr<ScamWarningScreen> screen,
                                 QString conversationId, QStringList reasons, QString targetUserId) {
    FraudReportDialog dialog = fraudReportDialog();
    const std::optional<bool> alsoBlock = co_await screen->confirmReport(std::move(dialog));
    // No value means the dialog was cancelled, while a value of false still reports, only without
    // asking for a block.
    if (!alsoBlock || !screen->isShown()) co_return;
    // Held by this coroutine, so the reporter lives until its request ends.
    const std::shared_ptr<ScamReporter> reporter = container.read(scamReporterProvider);
    try {
        QCoro::Task<ReportResult> report =
            reporter->reportFraud(*alsoBlock, std::move(conversationId), std::move(reasons), std::move(targetUserId));
        const ReportResult result = co_await std::move(report);
        if (screen->isShown()) screen->showSnack(reportResultText(result, *alsoBlock));
    } catch (const data::ApiException& e) {
        qCInfo(lcChats) << "fraud report failed:" << e.status() << e.code();
        // Status 429 is HTTP's answer to too many requests and gets its own text; other API errors
        // share the general one.
        if (screen->isShown())
            screen->showSnack(uiText(e.status() == 429 ? scam_texts::tooManyReports : scam_texts::reportFailed));
    }
}

QCoro::Task<> onScamCardAction(ProviderContainer& container, std::shared_ptr<ScamWarningScreen> screen,
                               ScamWarningSubject subject, QString actionId) {
    if (actionId == u"block") {
        QCoro::Task<bool> block = blockUser(container, screen, subject.senderName, subject.authorId);
        co_await std::move(block);
    } else if (actionId == u"report") {
        QCoro::Task<> report =
            confirmFraudReport(container, screen, subject.chatId, subject.verdict.reasons, subject.authorId);
        co_await std::move(report);
    } else if (actionId == u"dismiss") {
        container.notifier(dismissedScamWarningsProvider).dismiss(subject.messageId);
    } else {
        qCWarning(lcChats) << "unknown scam card action";
    }
}

}  // namespace orvel::chats
