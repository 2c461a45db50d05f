/*
 * Ties the scam check to the provider system. scamVerdictProvider takes the configuration from
 * scamCheckConfigProvider and starts checkInBackground, which awaits the rule verdict and then, if
 * the ref is still mounted, the model's opinion. Because the configuration is watched, a change of
 * on-device mode, runtime or timers leads to a new check.
 */
#include "chats/scam/ScamProviders.h"

#include <QDebug>

#include "core/providers/AppProviders.h"
#include "ondevice/mode/AiModeController.h"

namespace orvel::chats {

// Compares the message id, then the text, then the four flags, false before true. All six fields
// take part, as in the defaulted ==; one left out here would make unequal keys compare as
// equivalent.
std::strong_ordering operator<=>(const ScamCheckKey& a, const ScamCheckKey& b) {
    if (auto c = a.messageId.compare(b.messageId) <=> 0; c != 0) return c;
    if (auto c = a.text.compare(b.text) <=> 0; c != 0) return c;
    return std::tie(a.firstMessage, a.group, a.inContacts, a.verifiedBusiness) <=>
           std::tie(b.firstMessage, b.group, b.inContacts, b.verifiedBusiness);
}

QDebug operator<<(QDebug debug, const ScamCheckKey& key) {
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "message " << key.messageId;
    return debug;
}

namespace {

// Only the on-device switch matters here: the cloud switch rebuilds no verdict.
const Provider<bool> onDeviceModeProvider(QStringLiteral("scamOnDeviceModeProvider"),
                                          [](Ref& ref) { return ref.watch(ondevice::aiModeProvider).onDevice; });

}  // namespace

const Provider<ScamCheckConfig> scamCheckConfigProvider(QStringLiteral("scamCheckConfigProvider"), [](Ref& ref) {
    // The configuration keeps a plain pointer to the timer factory, so the factory must outlive
    // checks still waiting on their time limit.
    return scamCheckConfig(ref.watch(onDeviceModeProvider), ref.watch(ondevice::llmRuntimeProvider),
                           *ref.watch(timersProvider));
});

namespace {

// The rules off the interface thread, then the model's opinion while a view still watches the verdict.
QCoro::Task<FraudVerdict> checkInBackground(Ref& ref, ScamCheckConfig config, QString text, SenderContext sender) {
    QCoro::Task<FraudVerdict> ruling = checkMessageRulesInBackground(config.rules, text, sender);
    FraudVerdict rules = co_await std::move(ruling);
    // The model can take up to its time limit, so an unwatched check ends with the rules alone.
    if (!ref.mounted()) co_return rules;
    QCoro::Task<FraudVerdict> refined = withModelOpinion(std::move(config), std::move(text), sender, std::move(rules));
    co_return co_await std::move(refined);
}

}  // namespace

const FutureProviderFamily<FraudVerdict, ScamCheckKey> scamVerdictProvider =
    FutureProviderFamily<FraudVerdict,
                         ScamCheckKey>(QStringLiteral("scamVerdictProvider"), [](Ref& ref, const ScamCheckKey& key) {
        return checkInBackground(ref, ref.watch(scamCheckConfigProvider), key.text, key.sender());
    }).autoDispose();

}  // namespace orvel::chats
