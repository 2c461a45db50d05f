/*
 * Turns each calls-service operation into one HTTP exchange and its JSON reply into a typed value.
 * A public method checks an id or policy word where one is needed, builds the path and an optional
 * body, and awaits send(). That coroutine fetches a token, runs the exchange and hands status and
 * bytes to readCallsReply(), which returns an object or throws. The caller then parses the object,
 * or drops it when the operation has no result. No reply is kept between requests.
 */
#include "calls/api/CallsApi.h"

#include <QRegularExpression>
#include <stdexcept>

#include "data/net/BoundedJson.h"
#include "data/net/HttpClient.h"
#include "data/net/SafeId.h"
#include "data/net/StrictUtf8.h"

namespace orvel::calls {

using data::decodeUtf8Strict;
using data::HttpClient;
using data::HttpExchange;
using data::HttpRequest;
using data::isSafeId;
using data::parseBoundedJson;
using data::setHttpHeader;

namespace {

// The caller has already judged the value; this only turns a false verdict into
// std::invalid_argument that quotes the argument's name and text.
void checkId(const QString& value, bool valid, const char* name) {
    if (!valid)
        throw std::invalid_argument(
            QStringLiteral("Invalid argument (%1): \"%2\"").arg(QString::fromLatin1(name), value).toStdString());
}

QString path(const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

}  // namespace

void checkCallId(const QString& callId) {
    // \A and \z bind the pattern to the whole string. With $ in place of \z, an id followed by a
    // line feed would still match.
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9a-fA-F-]{1,64}\\z"));
    checkId(callId, pattern.match(callId).hasMatch(), "callId");
}

void checkGroupId(const QString& groupId) { checkId(groupId, isSafeId(groupId), "groupId"); }

// A body of one text member, built outside the coroutines (GCC cannot take braced lists there).
static nlohmann::ordered_json oneMember(const char* key, const QString& value) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body[key] = value.toStdString();
    return body;
}

// Both a bad status and a bad body end in the same exception. For example, 404 with
// {"error":"gone"} gives "gone", 502 with an HTML page gives "http_502", and 200 with [] gives
// "http_200".
nlohmann::ordered_json readCallsReply(int status, const QByteArray& body) {
    std::optional<nlohmann::ordered_json> map;
    bool ok = false;
    // Only the ok flag matters here, the decoded text is dropped. Bytes that are not UTF-8 never
    // reach the JSON parser and leave the map empty.
    decodeUtf8Strict(body, &ok);
    if (ok) map = parseBoundedJson(body);
    if (map && !map->is_object()) map.reset();
    if (status < 300 && map) return std::move(*map);
    QString message = QStringLiteral("http_") + QString::number(status);
    if (map && map->contains("error") && map->at("error").is_string())
        message = QString::fromStdString(map->at("error").get<std::string>());
    throw CallsApiException(status, message);
}

CallsApi::CallsApi(QUrl baseUrl, TokenGetter token, std::shared_ptr<HttpClient> http)
    : baseUrl_(std::move(baseUrl)), token_(std::move(token)), http_(std::move(http)) {}

CallsApi::~CallsApi() = default;

void CallsApi::close() {
    if (http_) http_->close();
}

// The endpoint and body are taken by value because they must outlive the suspensions. The method
// name is a bare pointer, so callers have to pass a string that lives as long, such as a literal.
QCoro::Task<CallsApi::Json> CallsApi::send(const char* method, QString endpoint, std::optional<Json> body) {
    // The client may go away while the token is fetched; the request keeps what it needs.
    std::shared_ptr<HttpClient> http = http_;
    // The endpoints start with a slash, so resolving keeps the scheme and host of the base URL but
    // replaces any path it has.
    const QUrl url = baseUrl_.resolved(QUrl(endpoint));
    const QString token = co_await token_();
    HttpRequest request;
    request.method = QByteArray(method);
    request.url = url;
    setHttpHeader(request.headers, "Authorization", "Bearer " + token.toUtf8());
    setHttpHeader(request.headers, "Content-Type", "application/json");
    // With the replace handler, dump() writes a substitute character for invalid UTF-8 instead of
    // throwing.
    if (body) request.body = QByteArray::fromStdString(body->dump(-1, ' ', false, Json::error_handler_t::replace));
    std::unique_ptr<HttpExchange> exchange = http->start(std::move(request));
    co_await exchange->head();
    // An empty optional marks the end of the body. The whole answer is gathered first, error
    // answers included, since their text may hold the "error" string.
    QByteArray received;
    while (std::optional<QByteArray> chunk = co_await exchange->read()) received.append(*chunk);
    co_return readCallsReply(exchange->status(), received);
}

QCoro::Task<CallTicket> CallsApi::createCall(QString conversationId, CallKind kind, QStringList members) {
    Json body = Json::object();
    body["conversation_id"] = conversationId.toStdString();
    body["kind"] = callKindWire(kind).toStdString();
    // An empty list is left out of the body altogether rather than sent as [].
    if (!members.isEmpty()) {
        Json list = Json::array();
        for (const QString& m : members) list.push_back(m.toStdString());
        body["members"] = std::move(list);
    }
    const Json reply = co_await send("POST", QStringLiteral("/calls/v1/calls"), std::move(body));
    co_return parseCallTicket(reply);
}

QCoro::Task<CallRecord> CallsApi::getCall(QString callId) {
    // This runs inside the coroutine, so a bad id surfaces when the returned task is awaited and
    // not from the plain call.
    checkCallId(callId);
    const Json reply = co_await send("GET", QStringLiteral("/calls/v1/calls/") + path(callId));
    co_return parseCallRecord(reply);
}

QCoro::Task<CallTicket> CallsApi::joinCall(QString callId) {
    checkCallId(callId);
    const Json reply =
        co_await send("POST", QStringLiteral("/calls/v1/calls/") + path(callId) + QStringLiteral("/join"));
    co_return parseCallTicket(reply);
}

QCoro::Task<> CallsApi::endCallOnServer(QString callId) {
    checkCallId(callId);
    co_await send("POST", QStringLiteral("/calls/v1/calls/") + path(callId) + QStringLiteral("/end"));
}

// The user id travels in the JSON body, not in the path, so only the call id goes through a path
// check.
QCoro::Task<> CallsApi::muteParticipant(QString callId, QString userId) {
    checkCallId(callId);
    co_await send("POST", QStringLiteral("/calls/v1/calls/") + path(callId) + QStringLiteral("/mute"),
                  oneMember("user_id", userId));
}

QCoro::Task<> CallsApi::removeParticipant(QString callId, QString userId) {
    checkCallId(callId);
    co_await send("POST", QStringLiteral("/calls/v1/calls/") + path(callId) + QStringLiteral("/remove"),
                  oneMember("user_id", userId));
}

QCoro::Task<GroupCallState> CallsApi::getGroupCall(QString groupId) {
    checkGroupId(groupId);
    const Json reply =
        co_await send("GET", QStringLiteral("/calls/v1/groups/") + path(groupId) + QStringLiteral("/call"));
    co_return parseGroupCallState(reply);
}

QCoro::Task<> CallsApi::setGroupCallPolicy(QString groupId, QString start) {
    checkGroupId(groupId);
    // The two accepted words are compared exactly, including case, and anything else fails before
    // a token is fetched.
    if (start != QLatin1String("admins") && start != QLatin1String("all"))
        throw std::invalid_argument(QStringLiteral("Invalid argument (start): \"%1\"").arg(start).toStdString());
    co_await send("PUT", QStringLiteral("/calls/v1/groups/") + path(groupId) + QStringLiteral("/policy"),
                  oneMember("start", start));
}

QCoro::Task<SecretarySettings> CallsApi::getSecretarySettings() {
    const Json reply = co_await send("GET", QStringLiteral("/calls/v1/secretary"));
    co_return parseSecretarySettings(reply);
}

QCoro::Task<SecretarySettings> CallsApi::putSecretarySettings(SecretarySettings settings) {
    const Json reply = co_await send("PUT", QStringLiteral("/calls/v1/secretary"), secretarySettingsToJson(settings));
    co_return parseSecretarySettings(reply);
}

}  // namespace orvel::calls
