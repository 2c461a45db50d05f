#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "calls/api/CallsApiException.h"
#include "calls/api/GroupCallState.h"
#include "calls/secretary/SecretarySettings.h"
#include "calls/wire/CallTicket.h"

namespace orvel::data {
class HttpClient;
}

namespace orvel::calls {

// Argument errors for ids that may not go into a path: "callId" ^[0-9a-fA-F-]{1,64}$ and
// "groupId" ^[A-Za-z0-9_-]{1,64}$.
void checkCallId(const QString& callId);
void checkGroupId(const QString& groupId);

// The calls service's own small JSON client under /calls/v1: a bearer token fetched before every
// request, no time-out, no sign-out hook. Failures: CallsApiException for answers, the HTTP client's
// and the token getter's own errors unchanged, std::invalid_argument for ids before any traffic.
class CallsApi {
public:
    using TokenGetter = std::function<QCoro::Task<QString>()>;

    CallsApi(QUrl baseUrl, TokenGetter token, std::shared_ptr<data::HttpClient> http);
    ~CallsApi();

    const QUrl& baseUrl() const { return baseUrl_; }

    QCoro::Task<CallTicket> createCall(QString conversationId, CallKind kind, QStringList members = {});
    QCoro::Task<CallRecord> getCall(QString callId);
    QCoro::Task<CallTicket> joinCall(QString callId);
    QCoro::Task<> endCallOnServer(QString callId);
    QCoro::Task<> muteParticipant(QString callId, QString userId);
    QCoro::Task<> removeParticipant(QString callId, QString userId);
    QCoro::Task<GroupCallState> getGroupCall(QString groupId);
    QCoro::Task<> setGroupCallPolicy(QString groupId, QString start);
    QCoro::Task<SecretarySettings> getSecretarySettings();
    QCoro::Task<SecretarySettings> putSecretarySettings(SecretarySettings settings);

    // Stops every request in flight.
    void close();

private:
    using Json = nlohmann::ordered_json;
    QCoro::Task<Json> send(const char* method, QString path, std::optional<Json> body = std::nullopt);

    QUrl baseUrl_;
    TokenGetter token_;
    std::shared_ptr<data::HttpClient> http_;
};

// The reply map of a 2xx answer whose body is a UTF-8 JSON object; otherwise CallsApiException with
// the "error" string of the body, else "http_<status>".
nlohmann::ordered_json readCallsReply(int status, const QByteArray& body);

}  // namespace orvel::calls
