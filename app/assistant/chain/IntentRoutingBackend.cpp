/*
 * Tries to answer a request from a parsed intent and hands it on when that fails. No parser, a
 * parser that throws, no intent, a name that isLocal_ rejects and missing slots all lead to the
 * same last line.
 */
#include "assistant/chain/IntentRoutingBackend.h"

#include "assistant/cards/IntentCards.h"

namespace orvel::assistant {

IntentRoutingBackend::IntentRoutingBackend(IntentParser parser, std::shared_ptr<AssistantBackend> fallback,
                                           std::function<bool(const QString&)> isLocal)
    : parser_(std::move(parser)), fallback_(std::move(fallback)), isLocal_(std::move(isLocal)) {}

QCoro::Task<AssistantReply> IntentRoutingBackend::answer(QString text, ReplyProgress progress) {
    // Keeps this object, and with it the parser and the fallback, alive while the coroutine is
    // suspended.
    const std::shared_ptr<AssistantBackend> self = shared_from_this();
    std::optional<Json> intent;
    if (parser_) {
        try {
            // The parser gets a copy, because the fallback may still need the text.
            QCoro::Task<std::optional<Json>> parsing = parser_(text);
            intent = co_await std::move(parsing);
        } catch (...) {
            intent.reset();  // a failing parser only means the next answerer is asked
        }
    }
    if (intent) {
        const std::optional<QString> name = intentNameOf(*intent);
        if (name && isLocal_(*name)) {
            // Only a non-empty array counts as incomplete: ["time"] goes to the fallback, while an
            // absent "missing" does not hold the card back.
            const auto missing = intent->find("missing");
            const bool incomplete = missing != intent->end() && missing->is_array() && !missing->empty();
            if (!incomplete) co_return AssistantReply{QString(), cardFromIntent(*intent, std::nullopt, std::nullopt)};
        }
    }
    const std::shared_ptr<AssistantBackend> fallback = fallback_;
    co_return co_await fallback->ask(std::move(text), std::move(progress));
}

}  // namespace orvel::assistant
