#pragma once

#include <QSet>
#include <QString>

#include "chats/scam/ScamRules.h"
#include "core/providers/NotifierProvider.h"
#include "data/cards/AssistantCard.h"

namespace orvel::chats {

// The message ids whose warning the user dismissed with "Это свой". Kept in memory only: every start
// of the program begins with none.
class DismissedScamWarnings : public Notifier<QSet<QString>> {
public:
    QSet<QString> build(Ref&) override { return {}; }
    void dismiss(const QString& messageId);
};

extern const NotifierProvider<DismissedScamWarnings> dismissedScamWarningsProvider;

// The one line under a suspicious message: the first explanation, or a general caution.
QString scamHintText(const FraudVerdict& verdict);
// The red card under a fraudulent message, with its block, report and dismiss actions.
data::AssistantCard scamCardOf(const FraudVerdict& verdict);

}  // namespace orvel::chats
