#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>

#include "chats/blocking/BlockedUsers.h"
#include "core/providers/Provider.h"

namespace orvel {
class ProviderContainer;
}

namespace orvel::chats {

// Reports a scammer to the moderators of the messages service.
class ScamReporter {
public:
    explicit ScamReporter(ProviderContainer& container) : container_(container) {}

    // POST /msg/v1/reports with the target, the conversation and up to 8 reasons; the target is blocked
    // here when asked or when the server says it blocked them. Without a messages client nothing is sent:
    // the target is blocked on this computer when asked and the answer is notSent. A failed request
    // raises ApiException and blocks nobody.
    QCoro::Task<ReportResult> reportFraud(bool alsoBlock, QString conversationId, QStringList reasons,
                                          QString targetUserId);

private:
    ProviderContainer& container_;
};

extern const Provider<std::shared_ptr<ScamReporter>> scamReporterProvider;

}  // namespace orvel::chats
