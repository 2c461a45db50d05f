/*
 * Follows a card button from the tap to the notice the user sees. The first tests cover parsing
 * the server's result and the staged exchange: stage 1 submits, stage 2 follows a yes and carries
 * the confirm id, stage 3 adds a signature. A scripted service replaces the network there and
 * records each submission, so the stage number at the end of a key shows how far a request got.
 * The card tests then run the same stages through a runner and its providers, and the last fixture
 * sends real HTTP requests to a test backend.
 */
#include <gtest/gtest.h>

#include <deque>
#include <variant>

#include "AssistantTesting.h"
#include "assistant/chain/DemoAssistantBackend.h"
#include "assistant/requests/CardActions.h"
#include "assistant/requests/LiveAssistantRequestService.h"
#include "assistant/requests/StagedRequest.h"
#include "data/NetFixture.h"
#include "data/keys/ConfirmKeyProviders.h"
#include "support/QtPrinters.h"

namespace orvel::assistant {

using data::ApiException;
using data::AssistantRequestService;
using data::BrainRequestResult;
using data::CardAction;
using data::DemoAssistantRequestService;
using data::StrongAuthSigner;
using data::strongAuthSignerProvider;

namespace {

using orvel::test::awaitTask;
using orvel::test::TestResponse;
using orvel::test::Watched;
using test::json;
using test::Json;

// The default data is an empty object, so a case that gives only a status still has somewhere to
// look up confirm_id and strong_auth.
BrainRequestResult brainResult(const char* status, const char* data = "{}") {
    return BrainRequestResult{QString::fromUtf8(status), json(data)};
}

TEST(BrainRequests, ReadingTheResult) {
    // Only the object under "main" is read. Data of another type, such as [1], becomes an empty
    // object, and a missing status or a misplaced one becomes "error" instead of an exception.
    EXPECT_EQ(parseBrainRequestResult(json(R"({"main":{"status":"done","data":{"a":1}}})")).data, json(R"({"a":1})"));
    EXPECT_EQ(parseBrainRequestResult(json(R"({"main":{"status":"done","data":[1]}})")).data, Json::object());
    EXPECT_EQ(parseBrainRequestResult(json(R"({"main":{"data":{}}})")).status, QStringLiteral("error"));
    EXPECT_EQ(parseBrainRequestResult(json(R"({"main":"done"})")).status, QStringLiteral("error"));
    EXPECT_EQ(parseBrainRequestResult(json(R"({"status":"done"})")).status, QStringLiteral("error"));

    // What counts is whether strong_auth is present and not null, not whether it is true: even
    // false demands a signature. The needs_strong_auth status is enough by itself, with empty
    // data.
    const std::pair<BrainRequestResult, bool> strong[] = {
        {brainResult("needs_strong_auth"), true},
        {brainResult("needs_confirmation", R"({"strong_auth":true})"), true},
        {brainResult("needs_confirmation", R"({"strong_auth":"face"})"), true},
        {brainResult("needs_confirmation", R"({"strong_auth":false})"), true},
        {brainResult("needs_confirmation", R"({"strong_auth":null})"), false},
        {brainResult("needs_confirmation"), false},
    };
    for (const auto& [r, expected] : strong) EXPECT_EQ(needsStrongAuth(r), expected) << r.data.dump();
    EXPECT_EQ(confirmIdOf(brainResult("x", R"({"confirm_id":"c1"})")), QStringLiteral("c1"));
    // A numeric id is treated as absent and is not converted to text.
    EXPECT_EQ(confirmIdOf(brainResult("x", R"({"confirm_id":7})")), std::nullopt);
    // Comparing the dumped text pins the key order as well as the values. A null inside the
    // request is kept, while the absent signature adds no key at all.
    EXPECT_EQ(brainRequestBody(json(R"({"intent":"x","ask":null})"), "k:2", QStringLiteral("c1"), std::nullopt).dump(),
              R"({"request":{"intent":"x","ask":null},"confirm_id":"c1","idempotency_key":"k:2"})");
}

// A request service that answers from a script and records each submission.
class ScriptedService final : public AssistantRequestService {
public:
    // What a submission passed besides the request itself, which is not recorded.
    struct Call {
        QString key;
        std::optional<QString> confirmId;
        std::optional<QString> signature;
    };
    // Taken from the front, one entry per submission. A result is returned and either exception is
    // thrown; the runtime_error covers failures that carry no API details.
    std::deque<std::variant<BrainRequestResult, ApiException, std::runtime_error>> answers;
    std::vector<Call> calls;

    QCoro::Task<BrainRequestResult> submit(Json, QString key, std::optional<QString> confirmId,
                                           std::optional<QString> signature) override {
        // Recorded before the answer is looked up, so a submission that fails can still be
        // checked.
        calls.push_back({key, confirmId, signature});
        // One submission more than the test planned ends here instead of reading from an empty
        // deque.
        if (answers.empty()) throw std::logic_error("no answer scripted");
        // Copied, because pop_front destroys the element and a reference to it would dangle.
        auto next = answers.front();
        answers.pop_front();
        // The co_return below makes this function a coroutine, so the exception is kept in the
        // task and reaches whoever awaits it. Throwing the dereferenced pointer keeps the concrete
        // type for the catch clauses.
        if (auto* failure = std::get_if<ApiException>(&next)) throw *failure;
        if (auto* other = std::get_if<std::runtime_error>(&next)) throw *other;
        BrainRequestResult answer = std::get<BrainRequestResult>(next);
        co_return answer;
    }
};

// Stands in for the yes/no question: gives a fixed answer and keeps the questions it was asked.
struct Dialog {
    bool answer = true;
    QStringList asked;
    ConfirmYesNo confirm() {
        // The lambda holds a pointer to this Dialog, so the Dialog must stay in place and outlive
        // the function it hands out.
        return [this](QString q) -> QCoro::Task<bool> {
            asked << q;
            co_return answer;
        };
    }
};

StrongAuthSigner signerGiving(std::optional<QString> signature) {
    // The coroutine reads the signature from the lambda object, so the signer has to live until
    // its task ends. An empty optional plays a user who refuses to sign.
    return [signature](QString) -> QCoro::Task<std::optional<QString>> { co_return signature; };
}

TEST(StagedRequests, Stages) {
    const QString confirmed = QStringLiteral(R"({"confirm_id":"c1"})");
    struct Case {
        const char* name;
        std::vector<BrainRequestResult> answers;
        // When set, the action already has its confirm id, so the first submission is stage 2 and
        // its key is "t:2".
        std::optional<QString> actionConfirmId;
        bool yes;
        std::optional<std::optional<QString>> signer;  // none: no signer; a value: what it signs
        const char* outcome;
        // Expected submission keys in order: the base "t" plus the stage number.
        QStringList keys;
        int dialogs;
    };
    // The longest row runs like this: "t:1" returns needs_confirmation with c1, the dialog says
    // yes, "t:2" returns needs_strong_auth, the signer gives "sig", and "t:3" returns done. That
    // makes three keys and one dialog. If a signature is demanded at stage 1 and there is no
    // signer, the run ends before any question. A second needs_confirmation at stage 2 is reported
    // as a failure and does not ask again.
    const Case cases[] = {
        {"done at once", {brainResult("done")}, std::nullopt, true, std::nullopt, "Готово.", {"t:1"}, 0},
        {"no confirm id",
         {brainResult("needs_confirmation")},
         std::nullopt,
         true,
         std::nullopt,
         "Сервер не прислал подтверждение. Попробуйте ещё раз.",
         {"t:1"},
         0},
        {"confirmed",
         {brainResult("needs_confirmation", R"({"confirm_id":"c1"})"), brainResult("pending")},
         std::nullopt,
         true,
         std::nullopt,
         "Отправлено, ждём ответ.",
         {"t:1", "t:2"},
         1},
        {"strong, no signer",
         {brainResult("needs_confirmation", R"({"confirm_id":"c1","strong_auth":true})")},
         std::nullopt,
         true,
         std::nullopt,
         "Оплату подтверждают лицом или пальцем — на телефоне с Face ID, Touch ID или отпечатком.",
         {"t:1"},
         0},
        {"strong_auth false still demands it",
         {brainResult("needs_confirmation", R"({"confirm_id":"c1","strong_auth":false})")},
         std::nullopt,
         true,
         std::nullopt,
         "Оплату подтверждают лицом или пальцем — на телефоне с Face ID, Touch ID или отпечатком.",
         {"t:1"},
         0},
        {"declined",
         {brainResult("needs_confirmation", R"({"confirm_id":"c1"})")},
         std::nullopt,
         false,
         std::nullopt,
         "Отменено.",
         {"t:1"},
         1},
        {"a proposal skips stage 1",
         {brainResult("on_phone")},
         QStringLiteral("p1"),
         true,
         std::nullopt,
         "Делаю на телефоне.",
         {"t:2"},
         1},
        {"strong at stage 2, no signer",
         {brainResult("needs_confirmation", R"({"confirm_id":"c1"})"), brainResult("needs_strong_auth")},
         std::nullopt,
         true,
         std::nullopt,
         "Оплату подтверждают лицом или пальцем — на телефоне с Face ID, Touch ID или отпечатком.",
         {"t:1", "t:2"},
         1},
        {"strong at stage 2, refused",
         {brainResult("needs_confirmation", R"({"confirm_id":"c1"})"), brainResult("needs_strong_auth")},
         std::nullopt,
         true,
         std::optional<QString>(),
         "Оплата не подтверждена: нужно подтвердить лицом или пальцем.",
         {"t:1", "t:2"},
         1},
        {"strong at stage 2, signed",
         {brainResult("needs_confirmation", R"({"confirm_id":"c1"})"), brainResult("needs_strong_auth"),
          brainResult("done")},
         std::nullopt,
         true,
         std::optional<QString>(QStringLiteral("sig")),
         "Готово.",
         {"t:1", "t:2", "t:3"},
         1},
        {"needs confirmation again",
         {brainResult("needs_confirmation", R"({"confirm_id":"c1"})"), brainResult("needs_confirmation")},
         std::nullopt,
         true,
         std::nullopt,
         "Не получилось. Попробуйте позже.",
         {"t:1", "t:2"},
         1},
        {"missing",
         {brainResult("missing")},
         std::nullopt,
         true,
         std::nullopt,
         "Не хватает данных — уточните у помощника.",
         {"t:1"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto service = std::make_shared<ScriptedService>();
        // Each plain result converts to the variant held by the script, so this table has no
        // thrown failures; those are covered by the card tests.
        service->answers.assign(c.answers.begin(), c.answers.end());
        Dialog dialog{c.yes, {}};
        // The outer optional says whether there is a signer, the inner one what it returns. The
        // refused row therefore has to pass std::optional<QString>() and not std::nullopt, which
        // would mean no signer and lead to a different message.
        const StrongAuthSigner signer = c.signer ? signerGiving(*c.signer) : StrongAuthSigner();
        const ActionOutcome outcome =
            awaitTask(runAssistantRequest(dialog.confirm(), c.actionConfirmId, json(R"({"intent":"pay"})"),
                                          QStringLiteral("t"), QStringLiteral("Платим?"), service, signer));
        EXPECT_EQ(outcome.text, QString::fromUtf8(c.outcome));
        QStringList keys;
        for (const auto& call : service->calls) keys << call.key;
        // Comparing the whole list catches a missing, extra or misordered submission.
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(dialog.asked.size(), c.dialogs);
        // Without a stage 1 reply there is no other source for the id, so the action's own one
        // must go out with the first call.
        if (c.actionConfirmId) {
            EXPECT_EQ(service->calls.at(0).confirmId, c.actionConfirmId);
        }
        // Three submissions happen only in the signed row, where the third must carry what the
        // signer returned.
        if (keys.size() == 3) {
            EXPECT_EQ(service->calls[2].signature, QStringLiteral("sig"));
        }
    }
}

class CardActionsTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedService> scripted = std::make_shared<ScriptedService>();
    // Kept apart from `scripted` so that a test can swap in another service. The override reads
    // this member when the provider is built, so the swap has to come before the first use.
    std::shared_ptr<AssistantRequestService> service = scripted;
    // Empty by default, which sends bookings through the staged service. A test that assigns it
    // diverts them to that function.
    BookingFlow booking;
    // The overrides capture the fixture and the runner below takes the container's address, so
    // this declaration order matters: members are destroyed in reverse, and the runner goes before
    // the container it points to.
    ProviderContainer container{{assistantRequestServiceProvider.overrideWith([this](Ref&) { return service; }),
                                 strongAuthSignerProvider.overrideWithValue(StrongAuthSigner()),
                                 bookingFlowProvider.overrideWith([this](Ref&) { return booking; })}};
    QStringList notices;
    CardActionRunner runner{&container, [this](const QString& text) { notices << text; }};

    // Action 0 of the demo card has an intent to submit. Its neighbour at index 1 has none and is
    // used for the notice-only case.
    CardAction demoBooking() { return demoAssistantReply(QStringLiteral("столик")).card->actions.at(0); }
};

TEST_F(CardActionsTest, TheDemoBookingRunsStagedAndConfirmed) {
    service = std::make_shared<DemoAssistantRequestService>();
    // This runner was given no confirm function, so its questions open in the container's shared
    // dialogs, and the test answers them there.
    ConfirmDialogs& dialogs = *container.read(confirmDialogsProvider);
    QStringList busy;
    // Stores the id seen at each signal. The lambda holds `busy` by reference, so the list must
    // live for as long as the runner can still emit in this test.
    QObject::connect(&runner, &CardActionRunner::busyChanged, [&] { busy << runner.busyActionId(); });

    // The task has to stay pending while the test answers the dialog. Waiting for it here with
    // awaitTask would block on an answer that comes only later.
    Watched<void> run(runner.runCardAction(demoBooking()));
    ASSERT_TRUE(orvel::test::spinUntil([&] { return dialogs.isOpen(); }));
    EXPECT_EQ(dialogs.question(), QStringLiteral("Бронирую столик на 19:30 на четверых?"));
    EXPECT_EQ(runner.busyActionId(), QStringLiteral("book"));
    dialogs.answer(true);
    ASSERT_TRUE(orvel::test::spinUntil([&] { return run.done(); }));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Готово.")});
    // One signal when the action starts and one when it ends, the second with an empty id.
    EXPECT_EQ(busy, (QStringList{QStringLiteral("book"), QString()}));

    // The second run on the same runner also shows that the first left neither the busy mark nor
    // the dialog behind. Dismissing the dialog counts as a no.
    Watched<void> declined(runner.runCardAction(demoBooking()));
    ASSERT_TRUE(orvel::test::spinUntil([&] { return dialogs.isOpen(); }));
    dialogs.dismiss();
    ASSERT_TRUE(orvel::test::spinUntil([&] { return declined.done(); }));
    EXPECT_EQ(notices.last(), QStringLiteral("Отменено."));
}

TEST_F(CardActionsTest, WithoutAnIntentOnlyANotice) {
    awaitTask(runner.runCardAction(demoAssistantReply(QStringLiteral("столик")).card->actions.at(1)));
    EXPECT_EQ(notices, QStringList{QStringLiteral("«Другое время» — в следующей версии")});
    EXPECT_TRUE(scripted->calls.empty());
    EXPECT_FALSE(runner.isBusy());
}

TEST_F(CardActionsTest, AFailureAtStageTwoShowsItsLineAndClearsBusy) {
    // Stage 1 asks for confirmation and stage 2 throws. The exception's own message is what the
    // user should see.
    scripted->answers = {brainResult("needs_confirmation", R"({"confirm_id":"c1"})"),
                         ApiException(0, QStringLiteral("network"), QStringLiteral("Нет связи. Проверьте интернет."))};
    // This runner brings its own confirm function that says yes at once, so no dialog opens and
    // awaitTask can run to the end.
    CardActionRunner yes(
        &container, [this](const QString& text) { notices << text; },
        [](QString) -> QCoro::Task<bool> { co_return true; });
    awaitTask(yes.runCardAction(demoBooking()));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Нет связи. Проверьте интернет.")});
    EXPECT_FALSE(yes.isBusy());
    ASSERT_EQ(scripted->calls.size(), 2u);
    EXPECT_TRUE(scripted->calls[1].key.endsWith(QStringLiteral(":2")));
    // Dropping the last two characters, ":1" or ":2", leaves the key base. Both stages share it,
    // which ties them to a single tap.
    EXPECT_EQ(scripted->calls[0].key.chopped(2), scripted->calls[1].key.chopped(2)) << "one key base per tap";

    // A failure that is not an ApiException has no text meant for the user, so a general line is
    // shown.
    scripted->answers = {std::runtime_error("broken")};
    awaitTask(yes.runCardAction(demoBooking()));
    EXPECT_EQ(notices.last(), QStringLiteral("Нет связи. Попробуйте ещё раз."));
    // `calls` keeps growing across taps: entries 0 and 1 belong to the first tap, and entry 2 is
    // stage 1 of the second.
    EXPECT_NE(scripted->calls[2].key.chopped(2), scripted->calls[0].key.chopped(2)) << "a new tap, a new key";
}

TEST_F(CardActionsTest, TableBookingsGoToTheBookingFlow) {
    QStringList questions;
    // Must be assigned before the runner first reads the provider. It joins the question and the
    // intent name with "|", so one comparison checks both, and the text it returns becomes the
    // notice.
    booking = [&](Json intent, std::optional<QString> question) -> QCoro::Task<QString> {
        questions << question.value_or(QString()) + QStringLiteral("|") + QString::fromStdString(intent["intent"]);
        co_return QStringLiteral("Бронь отправлена в «Ракушку».");
    };
    awaitTask(runner.runCardAction(demoBooking()));
    EXPECT_EQ(questions, QStringList{QStringLiteral("Бронирую столик на 19:30 на четверых?|booking.create")});
    EXPECT_EQ(notices, QStringList{QStringLiteral("Бронь отправлена в «Ракушку».")});
    // The booking flow replaces the staged service and does not run in addition to it.
    EXPECT_TRUE(scripted->calls.empty());
}

class LiveRequests : public ::testing::Test {
protected:
    orvel::test::TestBackend backend;
    orvel::test::ClientKit kit;
    // Built last, because it needs the backend's origin and a client from the kit.
    LiveAssistantRequestService service{kit.client(backend.httpsOrigin(), 45000)};
};

TEST_F(LiveRequests, BodyResultAndALostReplyRetriedUnderItsKey) {
    backend.http().route("POST", "/brain/v1/requests",
                         TestResponse::json(200, {{"main", {{"status", "done"}, {"data", {{"id", 1}}}}}}));
    const BrainRequestResult done =
        awaitTask(service.submit(json(R"({"intent":"x","slots":{},"missing":[],"ask":null})"), QStringLiteral("k:2"),
                                 QStringLiteral("c1"), std::nullopt));
    EXPECT_EQ(done.status, QStringLiteral("done"));
    EXPECT_EQ(done.data, json(R"({"id":1})"));
    // The raw bytes are compared, not parsed JSON, so the order of keys on the wire is fixed too.
    EXPECT_EQ(
        backend.http().requests().last().body.toStdString(),
        R"({"request":{"intent":"x","slots":{},"missing":[],"ask":null},"confirm_id":"c1","idempotency_key":"k:2"})");

    int seen = 0;
    // `seen` is 0 only for the first request, so that reply is cut off and the next one arrives
    // whole.
    backend.http().route("POST", "/brain/v1/requests", [&seen](const orvel::test::RecordedRequest&) {
        TestResponse r = TestResponse::json(200, {{"main", {{"status", "pending"}}}});
        if (seen++ == 0) r.cutAfter = 0;  // the first reply is lost on the way
        return r;
    });
    // Drops the request made above, so that the count of two below covers only the lost attempt
    // and its repeat.
    backend.http().clearRequests();
    EXPECT_EQ(awaitTask(service.submit(json(R"({"intent":"x"})"), QStringLiteral("k:1"))).status,
              QStringLiteral("pending"));
    const auto sent = backend.http().requestsTo("/brain/v1/requests");
    ASSERT_EQ(sent.size(), 2);
    // The same key lets the server recognise the repeat. With a fresh key, a request that was
    // carried out but whose reply got lost could be carried out twice.
    EXPECT_EQ(sent[0].json()["idempotency_key"], "k:1");
    EXPECT_EQ(sent[1].json()["idempotency_key"], "k:1") << "the retried stage reuses its key";

    // A 200 reply without "main" does not throw; it comes back as a result with the status
    // "error". The 409 below does throw, and its code is taken from the "error" string.
    backend.http().route("POST", "/brain/v1/requests", TestResponse::json(200, {{"ok", true}}));
    EXPECT_EQ(awaitTask(service.submit(json(R"({"intent":"x"})"), QStringLiteral("k:1"))).status,
              QStringLiteral("error"));
    backend.http().route("POST", "/brain/v1/requests", TestResponse::json(409, {{"error", "conflict"}}));
    EXPECT_EQ(orvel::test::apiFailureOf(service.submit(json(R"({"intent":"x"})"), QStringLiteral("k:1"))).code(),
              QStringLiteral("conflict"));
}

}  // namespace
}  // namespace orvel::assistant
