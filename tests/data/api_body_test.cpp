/*
 * Calls the small functions beneath the API client directly, with no server, and compares their
 * results with tables of input and expected output. The checks follow data through the layer: body
 * bytes become a JSON object, an error body becomes an ApiException, its code becomes text in the
 * user's language, and an origin becomes the base URLs that request paths are joined to. The tests
 * share no state, and each loop names its row with SCOPED_TRACE, so a failure points at the case
 * behind it.
 */
#include <gtest/gtest.h>

#include "data/net/ApiBody.h"
#include "data/net/ApiClient.h"
#include "data/net/ApiClients.h"
#include "data/net/ServerConfig.h"

namespace orvel::data {
namespace {

// A body that is not exactly one valid JSON value decodes as an empty object instead of throwing,
// and a value other than an object is put under "data", so callers can look up keys either way.
// dump() gives compact text, so " 42 " comes back as {"data":42}, and key order counts: "z" must
// stay before "a".
TEST(DecodeApiBody, Table) {
    struct Case {
        const char* name;
        QByteArray body;
        const char* expected;  // JSON text of the decoded object
    };
    const Case cases[] = {
        {"empty", "", "{}"},
        {"object kept in key order", R"({"z":1,"a":{"b":[true]}})", R"({"z":1,"a":{"b":[true]}})"},
        {"array wrapped", "[1,2]", R"({"data":[1,2]})"},
        {"string wrapped", R"("ok")", R"({"data":"ok"})"},
        {"null wrapped", "null", R"({"data":null})"},
        {"number wrapped", " 42 ", R"({"data":42})"},
        {"html", "<html><body>oops</body></html>", "{}"},
        {"truncated", R"({"a":)", "{}"},
        {"two values", "{} {}", "{}"},
        {"bad utf-8 in string", "{\"a\":\"\xC0\xAF\"}", "{}"},
        {"surrogate bytes in string", "{\"a\":\"\xED\xA0\x80\"}", "{}"},
        {"cyrillic", "{\"t\":\"Привет\"}", "{\"t\":\"Привет\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeApiBody(c.body).dump(), std::string(c.expected));
    }
}

TEST(DecodeApiBody, NestingBeyondTheLimitDecodesAsEmpty) {
    // The limit itself is still allowed, one level more is not. Only the body's own brackets
    // count: the "data" wrapper put around the accepted array does not use up a level.
    const QByteArray within = QByteArray(kMaxJsonDepth, '[') + QByteArray(kMaxJsonDepth, ']');
    const QByteArray beyond = QByteArray(kMaxJsonDepth + 1, '[') + QByteArray(kMaxJsonDepth + 1, ']');
    EXPECT_TRUE(decodeApiBody(within).contains("data"));
    EXPECT_EQ(decodeApiBody(beyond).dump(), "{}");
    // Brackets inside strings do not count, nor do escaped quotes end a string.
    const QByteArray inString = "{\"a\":\"\\\"" + QByteArray(1000, '[') + "\"}";
    // The value starts with an escaped quote, followed by 1000 opening brackets. A depth check
    // that took that quote for the end of the string would count the brackets as nesting.
    EXPECT_TRUE(decodeApiBody(inString).contains("a"));
}

TEST(ApiExceptionFromBody, ErrorBodyForms) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        const char* code;
        const char* message;
    };
    // The code comes from "error", either its nested code or its plain text; failing that from the
    // top-level code, then from the status. The message comes from the error object, or from the
    // top level when "error" is text, then from the title, then from the general server text.
    // Empty or non-text values are skipped, so {"error":{"code":5}} with status 400 ends as
    // http_400.
    const Case cases[] = {
        {"error object", 400, R"({"error":{"code":"bad_phone","message":"Номер не подходит"}})", "bad_phone",
         "Номер не подходит"},
        {"error text and top-level message", 403, R"({"error":"forbidden","message":"Нельзя"})", "forbidden", "Нельзя"},
        {"error text alone", 409, R"({"error":"no_invites_left"})", "no_invites_left",
         "Ошибка сервера. Попробуйте позже."},
        {"top-level code and title", 422, R"({"code":"invalid","title":"Неверно"})", "invalid", "Неверно"},
        {"top-level code and message ignore the message", 400, R"({"code":"x","message":"m"})", "x",
         "Ошибка сервера. Попробуйте позже."},
        {"error object without code falls to top-level code", 400, R"({"error":{"message":"m"},"code":"c"})", "c", "m"},
        {"non-text code", 400, R"({"error":{"code":5}})", "http_400", "Ошибка сервера. Попробуйте позже."},
        {"empty", 500, "{}", "http_500", "Ошибка сервера. Попробуйте позже."},
        {"error object with title", 418, R"({"error":{},"title":"Teapot"})", "http_418", "Teapot"},
        {"empty texts count as absent", 400, R"({"error":"","message":"","code":"","title":""})", "http_400",
         "Ошибка сервера. Попробуйте позже."},
        {"empty nested code", 400, R"({"error":{"code":"","message":""},"title":"t"})", "http_400", "t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ApiException e = apiExceptionFromBody(c.status, Json::parse(c.body), QStringLiteral("ru"));
        EXPECT_EQ(e.status(), c.status);
        EXPECT_EQ(e.code(), QString::fromUtf8(c.code));
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
    // The general text follows the language argument; toString() gives the status and code but
    // leaves the message out.
    EXPECT_EQ(apiExceptionFromBody(500, Json::object(), QStringLiteral("en")).message(),
              QStringLiteral("Server error. Please try again later."));
    EXPECT_EQ(apiExceptionFromBody(500, Json::object(), QStringLiteral("ru")).toString(),
              QStringLiteral("ApiException(500, http_500)"));
}

TEST(ApiErrorText, BothLanguages) {
    struct Case {
        const char* code;
        const char* ru;
        const char* en;
    };
    const Case cases[] = {
        {"network", "Нет связи. Проверьте интернет.", "No connection. Check your internet."},
        {"timeout", "Сервер не отвечает. Попробуйте ещё раз.", "The server isn't responding. Please try again."},
        {"cancelled", "Загрузка отменена.", "Download cancelled."},
        {"bad_response", "Сервер ответил непонятно. Попробуйте ещё раз.",
         "The server sent an unexpected reply. Please try again."},
        {"bad_file", "Файл пришёл не целиком. Попробуйте ещё раз.",
         "The file didn't arrive in full. Please try again."},
        {"bad_code", "own message", "own message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The same message goes into every row, so a translated result shows that the code decided
        // the text. Only bad_code, which has no text of its own here, passes the message through
        // in both languages.
        const ApiException e(0, QString::fromUtf8(c.code), QStringLiteral("own message"));
        EXPECT_EQ(apiErrorText(e, QStringLiteral("ru")), QString::fromUtf8(c.ru));
        EXPECT_EQ(apiErrorText(e, QStringLiteral("en")), QString::fromUtf8(c.en));
    }
    const ApiException bad = badResponseException(QStringLiteral("en"));
    EXPECT_EQ(bad.status(), 0);
    EXPECT_EQ(bad.code(), QStringLiteral("bad_response"));
    EXPECT_EQ(bad.message(), QStringLiteral("The server sent an unexpected reply. Please try again."));
}

TEST(ServerConfig, OriginIsNormalised) {
    EXPECT_FALSE(ServerConfig::fromOrigin(QString()).hasServer());
    // A blank origin means that no server is set up and is not an error, unlike the malformed
    // origins below, which throw.
    EXPECT_FALSE(ServerConfig::fromOrigin(QStringLiteral("  ")).hasServer());
    const ServerConfig config = ServerConfig::fromOrigin(QStringLiteral("https://api.orvel.example/base"));
    // The added slash matters for joining: by the URL rules a relative path replaces whatever
    // follows the last slash, so without it "base" would be lost.
    EXPECT_EQ(config.apiBaseUrl->toString(), QStringLiteral("https://api.orvel.example/base/"));
    EXPECT_EQ(config.assistantBaseUrl, config.apiBaseUrl);
    EXPECT_FALSE(config.realtimeUrl || config.bookingsBaseUrl || config.catalogBaseUrl || config.callsBaseUrl);
    // In turn: no scheme, a scheme other than http(s), no host, a query, and user info.
    for (const char* bad : {"api.orvel.example", "ftp://h/", "https://", "https://h/?q=1", "https://u@h/"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ServerConfig::fromOrigin(QString::fromUtf8(bad)), std::invalid_argument);
    }
}

TEST(ServerConfig, DevelopmentPortsOnlyReplace8081) {
    struct Case {
        const char* origin;
        int port;
        const char* expected;
    };
    // The port is swapped only when the origin names 8081. A default port or another one such as
    // 9000 is kept, so all services then share a single origin.
    const Case cases[] = {
        {"https://h:8081/", 8082, "https://h:8082/"},
        {"https://h:8081/", 8085, "https://h:8085/"},
        {"https://h/", 8082, "https://h/"},
        {"https://h:9000/", 8082, "https://h:9000/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        EXPECT_EQ(serviceBaseUrl(ServerConfig::fromOrigin(QString::fromUtf8(c.origin)), c.port)->toString(),
                  QString::fromUtf8(c.expected));
    }
    EXPECT_FALSE(serviceBaseUrl(ServerConfig{}, 8082));

    ServerConfig dev = ServerConfig::fromOrigin(QStringLiteral("https://h:8081/"));
    EXPECT_EQ(catalogBaseUrl(dev)->port(), 8084);
    EXPECT_EQ(bookingsBaseUrl(dev)->port(), 8085);
    EXPECT_EQ(callsBaseUrl(dev)->port(), 8087);
    // An address set explicitly wins over the one derived from the port, which was 8084 just
    // before.
    dev.catalogBaseUrl = QUrl(QStringLiteral("https://catalog.h/"));
    EXPECT_EQ(catalogBaseUrl(dev)->toString(), QStringLiteral("https://catalog.h/"));
}

TEST(ResolveApiUrl, JoinsUnderTheBaseAndStaysOnItsOrigin) {
    const QUrl base(QStringLiteral("https://h:8443/api/"));
    struct Case {
        const char* path;
        std::optional<ApiQuery> query;
        const char* expected;  // nullptr: refused
    };
    // One leading slash is dropped before joining, so "/id" and "id" agree. "//id" leaves "/id",
    // which starts at the root and loses "/api", while "///evil.example/x" leaves
    // "//evil.example/x", which names another host and is refused. Scheme and port belong to the
    // origin too. A given query replaces the one in the path: x=1 disappears, and "a b+c&d"
    // becomes a%20b%2Bc%26d.
    const Case cases[] = {
        {"/id/v1/me", std::nullopt, "https://h:8443/api/id/v1/me"},
        {"id/v1/me", std::nullopt, "https://h:8443/api/id/v1/me"},
        {"id/v1/me?x=1", std::nullopt, "https://h:8443/api/id/v1/me?x=1"},
        {"id/v1/me?x=1", ApiQuery{{"q", "a b+c&d"}, {"n", "я"}},
         "https://h:8443/api/id/v1/me?q=a%20b%2Bc%26d&n=%D1%8F"},
        {"id/v1/keys/u%2F1", std::nullopt, "https://h:8443/api/id/v1/keys/u%2F1"},
        {"//id", std::nullopt, "https://h:8443/id"},
        {"///evil.example/x", std::nullopt, nullptr},
        {"https://evil.example/x", std::nullopt, nullptr},
        {"http://h:8443/api/x", std::nullopt, nullptr},
        {"https://h:9999/api/x", std::nullopt, nullptr},
        {"javascript:alert(1)", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (!c.expected) {
            try {
                resolveApiUrl(base, QString::fromUtf8(c.path), c.query);
                ADD_FAILURE() << "resolved";
            } catch (const ApiException& e) {
                EXPECT_EQ(e.code(), QStringLiteral("network"));
            }
            continue;
        }
        // Compared fully encoded because the escapes matter: %2F inside a key must not turn into a
        // path separator.
        EXPECT_EQ(resolveApiUrl(base, QString::fromUtf8(c.path), c.query).toString(QUrl::FullyEncoded),
                  QString::fromUtf8(c.expected));
    }
}

}  // namespace
}  // namespace orvel::data
