/*
 * Sends one request with its recent history to the assistant service and folds the event stream
 * that comes back into a single reply. Deltas build up the text and report progress, while
 * proposal and redflag events are held until the stream ends and then choose the card. The history
 * changes only after the whole stream has been read, so an exception on the way leaves it as it
 * was.
 */
#include "assistant/chain/ServerAssistantBackend.h"

#include "assistant/cards/IntentCards.h"
#include "assistant/chain/StripIntentJson.h"
#include "core/text/AppStrings.h"
#include "core/text/TextCut.h"
#include "data/net/ApiException.h"

namespace orvel::assistant {
namespace {

using Json = nlohmann::ordered_json;

constexpr TextPair kNotUnderstood{u"Не понял. Скажите по-другому?", u"Sorry, I didn't get that. Could you rephrase?"};

// Drops from the front: with a limit of 20, a full history plus the new request makes 21 messages,
// and the oldest one goes.
void keepLast(QList<ServerAssistantBackend::Message>& messages, int limit) {
    if (messages.size() > limit) messages.erase(messages.begin(), messages.end() - limit);
}

// Gives null for a non-object as well as for a missing key, so event data of the wrong shape is
// skipped instead of throwing. The pointer refers into the given object.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

Json assistRequestBody(const QList<ServerAssistantBackend::Message>& messages, const QStringList& memory,
                       const QString& languageCode) {
    Json body = Json::object();
    body["task"] = "assistant_chat";
    Json list = Json::array();
    for (const ServerAssistantBackend::Message& m : messages)
        list.push_back(Json{{"role", m.role.toStdString()}, {"text", m.text.toStdString()}});
    body["messages"] = std::move(list);
    if (!memory.isEmpty()) {
        Json facts = Json::array();
        for (const QString& fact : memory) facts.push_back(fact.toStdString());
        body["memory"] = std::move(facts);
    }
    body["context"] = Json{{"lang", languageCode.toStdString()}};
    return body;
}

ServerAssistantBackend::ServerAssistantBackend(StreamCall stream, SnapshotCall snapshot, int historyLimit)
    : stream_(std::move(stream)), snapshot_(std::move(snapshot)), historyLimit_(historyLimit) {}

QCoro::Task<AssistantReply> ServerAssistantBackend::answer(QString text, ReplyProgress progress) {
    // Keeps this object alive across the waits, because history_ is still written after the last
    // one.
    const std::shared_ptr<AssistantBackend> self = shared_from_this();
    const Message user{QStringLiteral("user"), cutWhole(text, kMaxMessageChars)};
    QList<Message> messages = history_;
    messages.append(user);
    keepLast(messages, historyLimit_);
    // The query is the full, uncut request. Without a snapshot call the list is empty and the body
    // gets no memory key.
    const QStringList memory = snapshot_ ? snapshot_(text, 1800, 12) : QStringList();
    const QString language = AppStrings::current().localeName();

    QCoro::Task<std::unique_ptr<data::ApiEventStream>> opening =
        stream_(QStringLiteral("/brain/v1/assist"), assistRequestBody(messages, memory, language));
    std::unique_ptr<data::ApiEventStream> stream = co_await std::move(opening);

    QString reply;
    std::optional<Json> proposal;
    std::optional<QString> confirmId;
    std::optional<Json> redflag;
    while (true) {
        QCoro::Task<std::optional<data::ServerSentEvent>> reading = stream->next();
        std::optional<data::ServerSentEvent> event = co_await std::move(reading);
        if (!event) break;
        const Json data = data::eventDataObject(event->data);
        if (event->event == QLatin1String("delta")) {
            const Json* piece = member(data, "text");
            if (!piece || !piece->is_string() || piece->get_ref<const std::string&>().empty()) continue;
            reply += QString::fromStdString(piece->get<std::string>());
            // At the cap the text stops growing, but reading goes on, since a proposal or redflag
            // may still follow.
            if (reply.size() > kMaxReplyChars) reply = cutWhole(reply, kMaxReplyChars);
            if (progress) progress(reply);
        } else if (event->event == QLatin1String("proposal")) {
            const Json* intent = member(data, "intent");
            if (!intent || !intent->is_object() || !member(*intent, "intent") || !intent->at("intent").is_string())
                continue;
            const Json* id = member(data, "confirm_id");
            // A missing or null confirm_id means the proposal has none; a number or an object
            // there fails the whole request.
            if (id && !id->is_null() && !id->is_string()) {
                stream->cancel();
                throw data::badResponseException(language);
            }
            // The last valid proposal wins, and confirmId is overwritten even when the new one has
            // none, so an intent is not paired with the id of an earlier one.
            proposal = *intent;
            confirmId = id && id->is_string() ? std::optional<QString>(QString::fromStdString(id->get<std::string>()))
                                              : std::nullopt;
        } else if (event->event == QLatin1String("redflag")) {
            redflag = data;
        }
    }
    stream.reset();

    const QString replyText = stripIntentJson(reply, proposal.has_value());
    // An empty reply is stored as «…», so the request in the history still has an answer after it.
    history_.append(user);
    history_.append(Message{QStringLiteral("assistant"),
                            replyText.isEmpty() ? QStringLiteral("…") : cutWhole(replyText, kMaxMessageChars)});
    keepLast(history_, historyLimit_);

    // A redflag outranks a proposal from the same stream. Only a reply with neither falls back to
    // the not-understood line when its text is empty.
    if (redflag) co_return AssistantReply{replyText, emergencyCard(*redflag)};
    if (proposal) co_return AssistantReply{replyText, cardFromIntent(*proposal, confirmId, replyText)};
    co_return AssistantReply{replyText.isEmpty() ? uiText(kNotUnderstood) : replyText, std::nullopt};
}

}  // namespace orvel::assistant
