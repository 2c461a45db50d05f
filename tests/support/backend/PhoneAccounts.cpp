/*
 * Plays a phone sign-in from start to token refresh, with accounts, challenges and tokens held in
 * hashes. start hands out a challenge, verify trades it and the code for a session, and session
 * issues the token pair that refresh later renews. The other handlers find the signed-in device
 * through caller, which looks up the access token. New access tokens are also given to
 * backend_.wss(), so that the same token names the same user there.
 */
#include "support/backend/PhoneAccounts.h"

#include <QUuid>

namespace orvel::test {

namespace {

TestResponse refused(int status, const char* code) { return TestResponse::apiError(status, QString::fromLatin1(code)); }

QString randomToken() { return QUuid::createUuid().toString(QUuid::Id128); }

}  // namespace

// The routes capture this, so the object has to outlive the server's use of them.
PhoneAccounts::PhoneAccounts(TestBackend& backend) : backend_(backend) {
    backend_.enableRelay();
    TestHttpsServer& http = backend_.http();
    http.route("POST", "/id/v1/auth/phone/start", [this](const RecordedRequest& r) { return start(r); });
    http.route("POST", "/id/v1/auth/phone/verify", [this](const RecordedRequest& r) { return verify(r); });
    http.route("POST", "/id/v1/auth/refresh", [this](const RecordedRequest& r) { return refresh(r); });
    http.route("GET", "/id/v1/me", [this](const RecordedRequest& r) { return me(r); });
    http.route("PATCH", "/id/v1/me", [this](const RecordedRequest& r) { return rename(r); });
    http.route("POST", "/id/v1/contacts/lookup", [this](const RecordedRequest& r) { return lookup(r); });
    // What a signed-in device registers: accepted and not kept.
    for (const char* path :
         {"/id/v1/devices/me/confirm-key", "/id/v1/devices/me/push", "/brain/v1/devices/me/confirm-key"}) {
        http.route("PUT", path, [this](const RecordedRequest& r) {
            return caller(r) ? TestResponse::json(200, TestJson::object()) : refused(401, "unauthorized");
        });
    }
}

TestResponse PhoneAccounts::start(const RecordedRequest& request) {
    const QString phone = jsonText(request.json(), "phone");
    // Checks the prefix and the length alone: "+7" and ten more characters. The same string later
    // serves as the key of accounts_, so another spelling of a number is refused here and does not
    // become a second account.
    if (!phone.startsWith(QLatin1String("+7")) || phone.size() != 12) return refused(400, "bad_phone");
    const QString challenge = QStringLiteral("ch-%1").arg(++counter_);
    challenges_.insert(challenge, phone);
    return TestResponse::json(200, {{"challenge_id", challenge.toStdString()}, {"code_length", 4}, {"channel", "sms"}});
}

TestResponse PhoneAccounts::verify(const RecordedRequest& request) {
    const TestJson body = request.json();
    const QString phone = challenges_.value(jsonText(body, "challenge_id"));
    // An unknown or already used challenge yields an empty phone. start never stores an empty one,
    // so the test is unambiguous.
    if (phone.isEmpty()) return refused(400, "bad_challenge");
    // A wrong code leaves the challenge in place, so the client can try again with the same id;
    // the right one uses it up below.
    if (jsonText(body, "code") != phone.right(4)) return refused(400, "bad_code");
    challenges_.remove(jsonText(body, "challenge_id"));
    // Must be read before the next line, because operator[] inserts the missing account.
    const bool isNew = !accounts_.contains(phone);
    Account& account = accounts_[phone];
    if (isNew) {
        account.phone = phone;
        // The new account is already counted in size(), so the first one is user-1. Accounts are
        // never removed, so ids do not repeat.
        account.userId = QStringLiteral("user-%1").arg(accounts_.size());  // no number in ids and logs
    }
    return session(account.userId, isNew);
}

// The user must already have an account, as the pointer is used without a check; verify creates it
// before calling. Accounts are keyed by phone, hence the search by id. Signing in twice as user-1
// gives the devices user-1-d1 and user-1-d2, and the tokens of the first stay valid.
TestResponse PhoneAccounts::session(const QString& userId, bool isNew) {
    Account* account = nullptr;
    for (Account& a : accounts_)
        if (a.userId == userId) account = &a;
    const Device device{userId, QStringLiteral("%1-d%2").arg(userId).arg(++account->devices)};
    const QString access = randomToken();
    const QString refreshToken = randomToken();
    tokens_.insert(access, device);
    refreshes_.insert(refreshToken, device);
    backend_.wss().setTokenUser(access, userId);
    backend_.wss().addDevice(userId, device.deviceId);
    return TestResponse::json(200, {{"access_token", access.toStdString()},
                                    {"refresh_token", refreshToken.toStdString()},
                                    {"user_id", userId.toStdString()},
                                    {"device_id", device.deviceId.toStdString()},
                                    {"is_new", isNew}});
}

// A refresh token works once: take removes it, and a second use gets 401. The new pair belongs to
// the same device, which session has already added to the relay, so only the new access token is
// registered. Earlier access tokens are not withdrawn.
TestResponse PhoneAccounts::refresh(const RecordedRequest& request) {
    const QString token = jsonText(request.json(), "refresh_token");
    if (!refreshes_.contains(token)) return refused(401, "invalid_refresh");
    const Device device = refreshes_.take(token);
    const QString access = randomToken();
    const QString next = randomToken();
    tokens_.insert(access, device);
    refreshes_.insert(next, device);
    backend_.wss().setTokenUser(access, device.userId);
    return TestResponse::json(200, {{"access_token", access.toStdString()},
                                    {"refresh_token", next.toStdString()},
                                    {"user_id", device.userId.toStdString()},
                                    {"device_id", device.deviceId.toStdString()}});
}

// The pointer leads into tokens_, so use it before a sign-in or refresh inserts another token. The
// scheme is matched exactly as "Bearer ", whose seven characters are cut off to get the token.
const PhoneAccounts::Device* PhoneAccounts::caller(const RecordedRequest& request) const {
    const QByteArray authorization = request.header("authorization");
    if (!authorization.startsWith("Bearer ")) return nullptr;
    auto it = tokens_.constFind(QString::fromUtf8(authorization.mid(7)));
    return it == tokens_.constEnd() ? nullptr : &*it;
}

QString PhoneAccounts::userOf(const RecordedRequest& request) const {
    const Device* device = caller(request);
    return device ? device->userId : QString();
}

TestResponse PhoneAccounts::me(const RecordedRequest& request) {
    const Device* device = caller(request);
    if (!device) return refused(401, "unauthorized");
    for (const Account& a : std::as_const(accounts_))
        if (a.userId == device->userId)
            return TestResponse::json(200, {{"user_id", a.userId.toStdString()},
                                            {"name", a.name.toStdString()},
                                            {"phone", a.phone.toStdString()}});
    return refused(404, "not_found");
}

TestResponse PhoneAccounts::rename(const RecordedRequest& request) {
    const Device* device = caller(request);
    if (!device) return refused(401, "unauthorized");
    const QString name = jsonText(request.json(), "name").trimmed();
    // The length is measured after trimming and in UTF-16 units, so a character outside the basic
    // plane counts as two.
    if (name.isEmpty() || name.size() > 64) return refused(400, "bad_name");
    for (Account& a : accounts_)
        if (a.userId == device->userId) a.name = name;
    return TestResponse::json(200, TestJson::object());
}

TestResponse PhoneAccounts::lookup(const RecordedRequest& request) {
    if (!caller(request)) return refused(401, "unauthorized");
    // Finds only numbers that have completed a sign-in, written as they were in start. The name is
    // empty until that user sets one through rename.
    auto it = accounts_.constFind(jsonText(request.json(), "phone"));
    if (it == accounts_.constEnd()) return refused(404, "not_found");
    return TestResponse::json(200, {{"user_id", it->userId.toStdString()}, {"name", it->name.toStdString()}});
}

}  // namespace orvel::test
