#pragma once

#include <QString>
#include <compare>

#include "chats/scam/ScamCheck.h"
#include "core/providers/FutureProvider.h"
#include "core/providers/Provider.h"

namespace orvel::chats {

// One message's check: equal keys share a verdict; the message id keeps equal texts apart.
struct ScamCheckKey {
    bool firstMessage = false;
    bool group = false;
    QString messageId;
    bool inContacts = false;
    QString text;
    bool verifiedBusiness = false;

    SenderContext sender() const { return {inContacts, verifiedBusiness, false, firstMessage, group}; }
    friend bool operator==(const ScamCheckKey&, const ScamCheckKey&) = default;
    friend std::strong_ordering operator<=>(const ScamCheckKey& a, const ScamCheckKey& b);
};

// Names the key by its message id only: the text never reaches a log.
QDebug operator<<(QDebug debug, const ScamCheckKey& key);

// The check's configuration; it follows the AI mode and the runtime, so turning ondevice_ai on or off
// computes every watched verdict again.
extern const Provider<ScamCheckConfig> scamCheckConfigProvider;

// The verdict of one message, its rules worked out off the interface thread; forgotten once no row
// watches it.
extern const FutureProviderFamily<FraudVerdict, ScamCheckKey> scamVerdictProvider;

}  // namespace orvel::chats
