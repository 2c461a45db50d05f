#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "chats/blocking/BlockActions.h"
#include "chats/scam/ScamRules.h"

namespace orvel {
class ProviderContainer;
}

namespace orvel::chats {

// The fraud report's confirmation: title, explanation, the also-block box (ticked at first) and the
// two actions, with their element keys.
struct FraudReportDialog {
    QString title;
    QString text;
    QString alsoBlockLabel;
    QString cancelLabel;
    QString confirmLabel;
};
FraudReportDialog fraudReportDialog();

// What the warning's actions need of the screen: blocking's dialog and notices, and the report dialog.
class ScamWarningScreen : public BlockScreen {
public:
    // Shows the report dialog modally: whether to block too when the user reports, none when cancelled
    // or dismissed.
    virtual QCoro::Task<std::optional<bool>> confirmReport(FraudReportDialog dialog) = 0;
};

// Asks, reports and says how it went in a notice. The dialog is closed before the request starts; a
// result that arrives after the screen has gone shows nothing.
QCoro::Task<> confirmFraudReport(ProviderContainer& container, std::shared_ptr<ScamWarningScreen> screen,
                                 QString conversationId, QStringList reasons, QString targetUserId);

// The message a warning card stands under.
struct ScamWarningSubject {
    QString messageId;
    QString chatId;
    QString authorId;
    QString senderName;  // "" when the sender is not in the contacts
    FraudVerdict verdict;
};

// A tapped card button: "block" blocks the sender after the block dialog, "report" runs the fraud
// report, "dismiss" hides this message's warning.
QCoro::Task<> onScamCardAction(ProviderContainer& container, std::shared_ptr<ScamWarningScreen> screen,
                               ScamWarningSubject subject, QString actionId);

}  // namespace orvel::chats
