/*
 * Connects the receptionist to the rest of the app on both ends of a call. For the caller,
 * secretaryServiceProvider gives the service callbacks that send a card into its conversation and
 * build the speech for a run. For the callee, the card receiver parses an arriving payload, checks
 * where it came from and files it in the inbox. Without a signed-in identity both providers give
 * an empty value.
 */
#include "calls/secretary/SecretaryProviders.h"

#include "account/session/ProfileProviders.h"
#include "account/session/SessionTexts.h"
#include "assistant/voice/VoiceProviders.h"
#include "calls/controller/CallProviders.h"
#include "calls/host/CallHost.h"
#include "calls/secretary/LiveSecretaryService.h"
#include "calls/secretary/SecretaryInbox.h"
#include "calls/wire/CallWireErrors.h"
#include "chats/repository/RepositoryActions.h"
#include "core/async/Spawn.h"
#include "core/host/AppMessenger.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "core/text/AppStrings.h"
#include "data/session/SessionProviders.h"

namespace orvel::calls {

namespace {

// A name equal to the current language's text for "you" is a placeholder, so it counts as no name.
QString nameOrEmpty(const QString& name) {
    return name == AppStrings::current().pick(account::session_text::you) ? QString() : name;
}

// Taking the inbox by value keeps it alive until the card is added and saved, even if the provider
// lets go of it.
QCoro::Task<> fileCard(std::shared_ptr<SecretaryInbox> inbox, SecretaryCard card) {
    co_await inbox->add(std::move(card));
}

// Compares whole parts between the colons: "dm:ann:bob" contains "bob" but not "bo". Conversations
// without the prefix are refused.
bool isPersonOf(const QString& conversationId, const QString& userId) {
    return conversationId.startsWith(QStringLiteral("dm:")) && conversationId.split(QLatin1Char(':')).contains(userId);
}

}  // namespace

QString secretaryOwnName(Ref& ref) { return nameOrEmpty(ref.watch(account::selfSummaryProvider).name); }

const Provider<std::shared_ptr<SecretaryTranscript>> secretaryTranscriptProvider(
    QStringLiteral("secretaryTranscriptProvider"),
    [](Ref& ref) { return std::make_shared<SecretaryTranscript>(ref.read(timersProvider)); });

const Provider<std::shared_ptr<SecretaryService>> secretaryServiceProvider(
    QStringLiteral("secretaryServiceProvider"), [](Ref& ref) -> std::shared_ptr<SecretaryService> {
        const std::optional<Identity> identity = ref.watch(data::identityProvider);
        if (!identity) return nullptr;
        // The callbacks below keep this raw pointer, so the container must outlive the service.
        ProviderContainer* container = &ref.container();
        LiveSecretaryService::Deps deps;
        deps.transcript = ref.watch(secretaryTranscriptProvider);
        deps.myUserId = identity->userId;
        // Looked up at each call, so a profile name that arrives after the service was built is
        // still used.
        deps.myName = [container] { return nameOrEmpty(container->read(account::selfSummaryProvider).name); };
        deps.sendCard = [container](SecretaryCard card) {
            return chats::deliverSecretaryCard(*container, card.conversationId, secretaryCardText(card),
                                               secretaryCardToJson(card));
        };
        // The voice setting is read anew for each build, so a changed choice applies without
        // rebuilding the service.
        deps.buildSpeech = [container, transcript = deps.transcript] {
            const QString voice = secretaryVoiceOf(
                container->read(settingsStoreProvider)->getString(QString::fromLatin1(settings_keys::assistantVoice)));
            return buildSecretarySpeech(transcript, std::make_shared<SecretaryTts>(appMessenger(), voice),
                                        container->read(assistant::speechEngineProvider),
                                        container->read(timersProvider));
        };
        std::shared_ptr<LiveSecretaryService> service = LiveSecretaryService::create(std::move(deps));
        // Ends a run that is still going when the provider is disposed.
        ref.onDispose([service] { service->stopReceptionist(); });
        return service;
    });

const Provider<SecretaryCardReceiver> secretaryCardReceiverProvider(
    QStringLiteral("secretaryCardReceiverProvider"), [](Ref& ref) -> SecretaryCardReceiver {
        const std::shared_ptr<SecretaryInbox> inbox = ref.watch(secretaryInboxProvider);
        if (!inbox) return {};
        return [inbox](const nlohmann::ordered_json& payload, const QString& conversationId, const QString& senderId) {
            SecretaryCard card;
            try {
                card = parseSecretaryCard(payload, QDateTime::currentDateTime());
            } catch (const CallFormatError&) {
                return false;
            } catch (const CallTypeError&) {
                return false;
            }
            // The card must name the conversation it came through, and the sender must be a person
            // of that conversation.
            if (card.conversationId != conversationId || !isPersonOf(conversationId, senderId)) return false;
            card.fromUserId = senderId;
            // Filing goes on after the return, so true means the card was accepted, not that it is
            // already stored.
            spawn(fileCard(inbox, std::move(card)), QStringLiteral("calls"));
            return true;
        };
    });

}  // namespace orvel::calls
