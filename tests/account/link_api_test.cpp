/*
 * Checks both sides of linking a device: the new one starts a link and polls it, the other
 * previews and answers it. The live tests route one HTTP answer, call the API, then compare the
 * parsed result and the request that was sent; where an exception is expected, apiFailureOf hands
 * it back for inspection. The demo API needs no backend and keeps its own count of polls. The last
 * tests cover the plain functions that clean and format typed codes and build the link for a QR
 * code.
 */
#include "AccountWorld.h"

#include "account/link/DemoDeviceLinkApi.h"
#include "account/link/LiveDeviceLinkApi.h"

namespace orvel::test {
namespace {

using account::LinkApproved;
using account::LinkFailed;
using account::LinkPending;
using account::LinkPollResult;
using account::LinkPreview;
using account::LinkTicket;

class LiveDeviceLink : public ::testing::Test {
protected:
    LiveDeviceLink() : api(backendClient(backend), [] { return QStringLiteral("ru"); }) {}
    void answer(const char* path, TestResponse response) { backend.http().route("POST", path, std::move(response)); }
    RecordedRequest last() { return backend.http().requests().last(); }

    // Must stay above api, whose constructor argument is built from it; members are initialised in
    // the order they are declared.
    TestBackend backend;
    account::LiveDeviceLinkApi api;
    // A ready ticket for the poll tests, which need only its link id and poll secret and so can
    // skip startLink().
    const LinkTicket ticket{QStringLiteral("L1"), QStringLiteral("tok"), QStringLiteral("12345678"),
                            QStringLiteral("sec"), 120};
};

TEST_F(LiveDeviceLink, StartSendsThePushlessDescriptorAndReadsTheTicket) {
    struct Case {
        const char* name;
        TestJson body;
        std::optional<int> expiresIn;  // none: a bad response
    };
    const TestJson base = {{"link_id", "L1"}, {"link_token", "tok"}, {"code", "12345678"}, {"poll_secret", ""}};
    // Works on a copy, so a change made for one case does not leak into the next.
    auto with = [&](const char* key, TestJson value) {
        TestJson b = base;
        b[key] = value;
        return b;
    };
    auto without = [&](const char* key) {
        TestJson b = base;
        b.erase(key);
        return b;
    };
    // A missing or wrongly typed expiry falls back to 120 seconds, because the link can work
    // without it. Numbers are cut and kept from going below zero: 30.7 gives 30 and -5 gives 0.
    // The other fields have no fallback, so a missing code or a numeric secret spoils the whole
    // answer.
    const Case cases[] = {
        {"no expiry gives 120 s", base, 120},
        {"fractional expiry is cut to whole seconds", with("expires_in", 30.7), 30},
        {"expiry as text is ignored", with("expires_in", "30"), 120},
        {"a negative expiry ends at once", with("expires_in", -5), 0},
        {"a missing code", without("code"), std::nullopt},
        {"a numeric poll secret", with("poll_secret", 5), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer("/id/v1/devices/link/start", TestResponse::json(200, c.body));
        if (!c.expiresIn) {
            EXPECT_EQ(apiFailureOf(api.startLink()).code(), QStringLiteral("bad_response"));
            continue;
        }
        const LinkTicket got = awaitTask(api.startLink());
        EXPECT_EQ(got, (LinkTicket{QStringLiteral("L1"), QStringLiteral("tok"), QStringLiteral("12345678"), QString(),
                                   *c.expiresIn}));
    }
    // startLink() takes no arguments, so checking the last request covers all the cases. push is
    // sent as an empty object rather than left out.
    EXPECT_EQ(last().json(),
              TestJson({{"device", {{"platform", "linux"}, {"name", "Orvel Linux"}, {"push", TestJson::object()}}}}));
}

TEST_F(LiveDeviceLink, PollAnswersMapToPendingApprovedOrFailed) {
    struct Case {
        const char* name;
        TestResponse response;
        std::optional<LinkPollResult> expected;  // none: a bad response
    };
    // A 200 that is not pending must carry tokens, so the unknown status "done" is a bad response
    // and not an approval. 410 and 404 end the link in an expected way and become LinkFailed
    // values with their own wording.
    const Case cases[] = {
        {"pending", TestResponse::json(200, {{"status", "pending"}}), LinkPollResult(LinkPending{})},
        {"approved with tokens and ids",
         TestResponse::json(200, {{"status", "approved"},
                                  {"access_token", "a"},
                                  {"refresh_token", "r"},
                                  {"user_id", "u"},
                                  {"device_id", "d"}}),
         LinkPollResult(LinkApproved{account::Session{QStringLiteral("a"), QStringLiteral("r"), QStringLiteral("u"),
                                                      QStringLiteral("d"), false}})},
        {"not pending and no tokens", TestResponse::json(200, {{"status", "done"}}), std::nullopt},
        {"410", TestResponse::json(410, {{"error", "gone"}}),
         LinkPollResult(LinkFailed{QStringLiteral("Время вышло или вход отклонён.")})},
        {"404", TestResponse::json(404, {{"error", "nf"}}),
         LinkPollResult(LinkFailed{QStringLiteral("Код больше не действует.")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer("/id/v1/devices/link/poll", c.response);
        if (!c.expected) {
            EXPECT_EQ(apiFailureOf(api.pollLink(ticket)).code(), QStringLiteral("bad_response"));
            continue;
        }
        EXPECT_EQ(awaitTask(api.pollLink(ticket)), *c.expected);
        // The secret travels in a header; the body names only the link.
        EXPECT_EQ(last().header("X-Link-Secret"), "sec");
        EXPECT_EQ(last().json(), TestJson({{"link_id", "L1"}}));
    }
    // Unlike 404 and 410, a server error says nothing about the link itself, so it is thrown with
    // its status kept.
    answer("/id/v1/devices/link/poll", TestResponse::json(500, TestJson::object()));
    EXPECT_EQ(apiFailureOf(api.pollLink(ticket)).status(), 500) << "other failures pass on";
}

TEST_F(LiveDeviceLink, PreviewSendsTokenThenCodeAndNamesUnnamedDevices) {
    // Without a name the preview uses a stock one, even though the platform is known, and a null
    // city becomes an empty optional.
    answer("/id/v1/devices/link/preview",
           TestResponse::json(200, {{"link_id", "L1"}, {"platform", "windows"}, {"city", nullptr}}));
    EXPECT_EQ(awaitTask(api.previewLink(QStringLiteral("12345678"), QStringLiteral("tok"))),
              (LinkPreview{QStringLiteral("L1"), QStringLiteral("Новое устройство"), std::nullopt}));
    // Compares the raw text because the order of the keys matters here, which a comparison of
    // parsed JSON would not show.
    EXPECT_EQ(last().body, R"({"link_token":"tok","code":"12345678"})");

    answer("/id/v1/devices/link/preview",
           TestResponse::json(200, {{"link_id", "L1"}, {"name", "Work PC"}, {"city", "Казань"}}));
    EXPECT_EQ(awaitTask(api.previewLink(QStringLiteral("12345678"), std::nullopt)),
              (LinkPreview{QStringLiteral("L1"), QStringLiteral("Work PC"), QStringLiteral("Казань")}));
    // A missing token is left out of the body, not sent as null.
    EXPECT_EQ(last().json(), TestJson({{"code", "12345678"}}));

    // A field of the wrong type is refused even when it is optional, and the next case shows that
    // a missing link id is refused too.
    answer("/id/v1/devices/link/preview", TestResponse::json(200, {{"link_id", "L1"}, {"platform", 3}}));
    EXPECT_EQ(apiFailureOf(api.previewLink(std::nullopt, QStringLiteral("tok"))).code(),
              QStringLiteral("bad_response"));
    answer("/id/v1/devices/link/preview", TestResponse::json(200, {{"name", "x"}}));
    EXPECT_EQ(apiFailureOf(api.previewLink(std::nullopt, QStringLiteral("tok"))).code(),
              QStringLiteral("bad_response"));

    // The body of this answer is not read, so fields it does not know do no harm. False is the
    // refusal.
    answer("/id/v1/devices/link", TestResponse::json(200, {{"ignored", 1}}));
    awaitTask(api.answerLink(QStringLiteral("L1"), false));
    EXPECT_EQ(last().json(), TestJson({{"link_id", "L1"}, {"approve", false}}));
}

TEST(DemoDeviceLink, ApprovesTheThirdPollOfItsLife) {
    account::DemoDeviceLinkApi api;
    const LinkTicket first = awaitTask(api.startLink());
    EXPECT_EQ(first.linkToken, QStringLiteral("trialPairKey__9f3c1e7a5b2d8046"));
    EXPECT_EQ(first.code.size(), 8);
    EXPECT_EQ(first.expiresInSeconds, 120);
    // The count belongs to the API object and not to a ticket: polls one and two are pending and
    // the third approves, although another link was started in between.
    EXPECT_EQ(awaitTask(api.pollLink(first)), LinkPollResult(LinkPending{}));
    awaitTask(api.startLink());  // a new code does not restart the count
    EXPECT_EQ(awaitTask(api.pollLink(first)), LinkPollResult(LinkPending{}));
    const LinkPollResult third = awaitTask(api.pollLink(first));
    ASSERT_TRUE(std::holds_alternative<LinkApproved>(third));
    // The demo session has no user or device id, so code that receives an approval must cope with
    // both being absent.
    EXPECT_EQ(
        std::get<LinkApproved>(third).session,
        (account::Session{QStringLiteral("vexa"), QStringLiteral("mock-rotator"), std::nullopt, std::nullopt, false}));
    EXPECT_TRUE(std::holds_alternative<LinkApproved>(awaitTask(api.pollLink(first)))) << "stays approved";
    EXPECT_EQ(first.linkId, QStringLiteral("demo-link"));
    const LinkPreview preview = awaitTask(api.previewLink(std::nullopt, QStringLiteral("x")));
    EXPECT_EQ(preview.linkId, QStringLiteral("demo-link"));
    EXPECT_EQ(preview.name, QStringLiteral("Orvel windows"));
    EXPECT_EQ(preview.city, QStringLiteral("Казань"));
}

TEST(LinkCodes, TypedCodesAreEightDigitsWithBlanksAndDashesRemoved) {
    // Blanks, tabs and dashes are removed first, then exactly eight ASCII digits must remain. An
    // underscore is not a separator. The full-width digits guard against a test such as
    // QChar::isDigit, which accepts digits of other scripts.
    const std::pair<const char*, const char*> cases[] = {
        {"12345678", "12345678"},     {"1234-5678", "12345678"},     {" 1234 5678 ", "12345678"},
        {"12-34\t56-78", "12345678"}, {"1234567", nullptr},          {"123456789", nullptr},
        {"1234_5678", nullptr},       {"１２３４５６７８", nullptr}, {"", nullptr},
    };
    for (const auto& [typed, expected] : cases) {
        SCOPED_TRACE(typed);
        const auto got = account::normalizeLinkCode(QString::fromUtf8(typed));
        if (expected) {
            EXPECT_EQ(got, QString::fromLatin1(expected));
        } else {
            EXPECT_FALSE(got);
        }
    }
    // Only a code of eight characters is split, as four and four; other lengths come back
    // unchanged.
    EXPECT_EQ(account::formatLinkCode(QStringLiteral("12345678")), QStringLiteral("1234 5678"));
    EXPECT_EQ(account::formatLinkCode(QStringLiteral("123456")), QStringLiteral("123456"));
}

TEST(LinkCodes, OnlyTokensThePhoneCanOpenBecomeAQrLink) {
    // 128 characters is the upper limit and 129 is over it. The cases with # and ? are long enough
    // but hold characters that have a meaning in a URL, and Cyrillic letters are refused as well.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("trialPairKey__9f3c1e7a5b2d8046"), true},
        {QString(128, QLatin1Char('a')), true},
        {QString(129, QLatin1Char('a')), false},
        {QStringLiteral("short"), false},
        {QStringLiteral("abcdefghijklmnop#q"), false},
        {QStringLiteral("abcdefghijklmnop?q=1"), false},
        {QStringLiteral("абвгдеёжзийклмнопр"), false},
        {QString(), false},
    };
    for (const auto& [token, fits] : cases) {
        SCOPED_TRACE(token.toStdString());
        LinkTicket t;
        t.linkToken = token;
        // linkUrlOf() joins whatever token it gets without checking it. encodableLinkUrl() makes
        // the decision, so a caller that draws a QR code has to use that one and handle an empty
        // result.
        EXPECT_EQ(account::linkUrlOf(t), QStringLiteral("https://orvel.app/link#") + token);
        EXPECT_EQ(account::encodableLinkUrl(t).has_value(), fits);
    }
}

}  // namespace
}  // namespace orvel::test
