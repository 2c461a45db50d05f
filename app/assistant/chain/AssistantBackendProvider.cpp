/*
 * Builds the answerer chain from the inside out: first the answerer that takes what is left, then
 * the intent router around it, then the memory commands around both. Everything read with
 * ref.watch is a dependency, so a change in one of them runs the whole builder again and replaces
 * all the links together.
 */
#include "assistant/chain/AssistantBackendProvider.h"

#include "assistant/chain/DemoAssistantBackend.h"
#include "assistant/chain/IntentRoutingBackend.h"
#include "assistant/chain/MemoryCommandBackend.h"
#include "assistant/chain/ServerAssistantBackend.h"
#include "assistant/intents/IntentParser.h"
#include "assistant/memory/AssistantMemory.h"
#include "data/net/NetProviders.h"
#include "ondevice/controller/OnDeviceStateProvider.h"

namespace orvel::assistant {

const Provider<std::shared_ptr<AssistantBackend>> assistantBackendProvider(
    QStringLiteral("assistantBackendProvider"), [](Ref& ref) -> std::shared_ptr<AssistantBackend> {
        const std::shared_ptr<data::ApiClient> client = ref.watch(data::assistantApiClientProvider);
        const std::shared_ptr<AssistantMemory> memory = ref.watch(assistantMemoryProvider);
        std::shared_ptr<AssistantBackend> fallback;
        if (client) {
            auto stream = [client](QString path, nlohmann::ordered_json body) {
                return client->postEventStream(path, std::move(body));
            };
            ServerAssistantBackend::SnapshotCall snapshot;
            // Without a memory store the call stays an empty function. The lambda holds the shared
            // pointer, so the store lives at least as long as the answerer that asks it.
            if (memory)
                snapshot = [memory](const QString& query, int chars, int items) {
                    return memory->memorySnapshot(query, chars, items);
                };
            fallback = std::make_shared<ServerAssistantBackend>(std::move(stream), std::move(snapshot), 20);
        } else {
            fallback = std::make_shared<DemoAssistantBackend>();
        }
        // Starts the model controller and follows its state; the value itself is not used.
        ref.watch(ondevice::onDeviceStateProvider);
        IntentParser parser = ref.watch(intentParserProvider);
        // The memory may be null here; MemoryCommandBackend then takes no text for a command and
        // hands each request on.
        return std::make_shared<MemoryCommandBackend>(
            std::make_shared<IntentRoutingBackend>(std::move(parser), std::move(fallback)), memory);
    });

}  // namespace orvel::assistant
