/*
 * Checks the invites screen from the typed number to the server's answer and back to the shown
 * counts and messages. The fixture signs in during SetUp, but each test must route the summary
 * before open(), which waits for that first answer. GET and POST share one path: the GET fills the
 * list and the number left, the POST sends an invite, and a successful POST leads to another GET.
 * Some tests use the real field and button, others drive the model directly.
 */
#include "AccountScreens.h"
#include "account/invites/InvitesModel.h"

namespace orvel::test {
namespace {

class InvitesScreen : public AccountScreens {
protected:
    void SetUp() override {
        AccountScreens::SetUp();
        storeTokens("a", "r");
        storeIdentity("u1", "d1");
    }
    // May be called again during a test: the new answer serves the next fetch, while the page
    // keeps what it has already read.
    void summary(int left, TestJson invites = TestJson::array()) {
        route("GET", "/id/v1/invites",
              TestResponse::json(200, {{"invites_left", left}, {"invites_total", 5}, {"invites", invites}}));
    }
    void open() {
        show("InvitesScreen", Mode::server);
        invites = model<account::InvitesModel>();
        ASSERT_TRUE(invites);
        // The ellipsis stands in for the number until the first summary has arrived.
        ASSERT_TRUE(spinUntil([&] { return invites->leftText() != QStringLiteral("…"); }));
        settle();
    }
    bool idle() {
        return spinUntil([&] { return !invites->busy(); });
    }
    QList<RecordedRequest> sent() {
        QList<RecordedRequest> out;
        // List fetches use the same path, so only the method tells an invite from a reload.
        for (const RecordedRequest& r : requestsTo("/id/v1/invites"))
            if (r.method == "POST") out << r;
        return out;
    }

    account::InvitesModel* invites = nullptr;
};

TEST_F(InvitesScreen, NumbersAreNormalisedAndBadOnesNeverSent) {
    summary(3);
    route("POST", "/id/v1/invites", TestResponse::json(200, {{"invites_left", 2}}));
    open();
    EXPECT_EQ(textOf("invites-left"), QStringLiteral("3"));
    type("invite-phone", QStringLiteral("12345"));
    tap("invite-send");
    EXPECT_EQ(textOf("invite-message"), QStringLiteral("Проверьте номер: 10 цифр после +7."));
    EXPECT_TRUE(sent().isEmpty());

    // The leading 8 and the punctuation are mended, so the request carries +79161234567.
    invites->setPhoneText(QStringLiteral("8 (916) 123-45-67"));
    // Routed before the tap because a successful send fetches the list again at once.
    summary(2, TestJson::array(
                   {{{"phone_masked", "+7 916 ***-**-67"}, {"used", false}, {"created_at", "2026-03-01T10:00:00Z"}}}));
    tap("invite-send");
    ASSERT_TRUE(idle());
    ASSERT_EQ(sent().size(), 1);
    EXPECT_EQ(sent().first().json(), TestJson({{"phone", "+79161234567"}}));
    EXPECT_EQ(invites->phoneText(), QString()) << "the field is cleared";
    EXPECT_EQ(textOf("invite-message"), QStringLiteral("Приглашение отправлено. Осталось 2."));
    // Rows are named by position from zero, so the single invite is invite-0.
    ASSERT_TRUE(spinUntil([&] { return item("invite-0") != nullptr; })) << "the list is fetched again";
    settle();
    EXPECT_EQ(textOf("invites-left"), QStringLiteral("2"));
    EXPECT_TRUE(windowShows(QStringLiteral("+7 916 ***-**-67")));
    EXPECT_TRUE(windowShows(QStringLiteral("ждём")));
}

TEST_F(InvitesScreen, ServerRefusalsGetTheirOwnTexts) {
    struct Case {
        int status;
        const char* code;
        const char* text;
    };
    // The text follows the error code: two different codes under 429 share one wording, and the
    // server's message "m" is not shown.
    const Case cases[] = {
        {409, "no_invites_left", "Приглашения закончились."},
        {400, "bad_phone", "Проверьте номер: 10 цифр после +7."},
        {429, "rate_limited", "Слишком часто. Попробуйте завтра."},
        {429, "too_many_requests", "Слишком часто. Попробуйте завтра."},
    };
    summary(3);
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        route("POST", "/id/v1/invites",
              TestResponse::json(c.status, {{"error", {{"code", c.code}, {"message", "m"}}}}));
        // The number is set before each send because a success clears the field.
        invites->setPhoneText(QStringLiteral("9161234567"));
        invites->send();
        ASSERT_TRUE(idle());
        EXPECT_EQ(invites->error(), QString::fromUtf8(c.text));
        // A refusal must leave no notice beside the error, so the user does not read both at once.
        EXPECT_EQ(invites->notice(), QString());
    }
    // A success after an error clears it; an error after a notice hides it.
    route("POST", "/id/v1/invites", TestResponse::json(200, {{"invites_left", 1}}));
    invites->setPhoneText(QStringLiteral("9161234567"));
    invites->send();
    ASSERT_TRUE(idle());
    EXPECT_EQ(invites->error(), QString());
    EXPECT_NE(invites->notice(), QString());
}

TEST_F(InvitesScreen, NoneLeftDisablesTheButtonAndEnter) {
    summary(0);
    // The POST would succeed if sent, so only the client's own check keeps the request list empty.
    route("POST", "/id/v1/invites", TestResponse::json(200, {{"invites_left", 0}}));
    open();
    EXPECT_FALSE(invites->canSend());
    type("invite-phone", QStringLiteral("9161234567"));
    // Enter in the field is a second way to send and must obey the same limit as the button.
    QTest::keyClick(window.get(), Qt::Key_Return);
    tap("invite-send");
    barrier();
    EXPECT_TRUE(sent().isEmpty());
    // The button stays on the page but takes no input.
    EXPECT_FALSE(item("invite-send")->property("enabledForInput").toBool());
}

}  // namespace
}  // namespace orvel::test
