// The warning under incoming texts, its texts and actions, and the fraud report against the test
// backend over real TLS.

#include <gtest/gtest.h>

#include "ChatTestSupport.h"
#include "ChatsBackendKit.h"
#include "chats/blocking/BlockedUsers.h"
#include "chats/scam/ScamCardActions.h"
#include "chats/scam/ScamProviders.h"
#include "chats/scam/ScamReporter.h"
#include "chats/scam/ScamWarningModel.h"
#include "chats/scam/ScamWarnings.h"
#include "core/async/WorkerThreads.h"
#include "ondevice/mode/AiModeController.h"
#include "support/AwaitTask.h"
#include "support/FakeLlmRuntime.h"
#include "support/FakeTime.h"
#include "support/SettingsKit.h"

namespace orvel::chats {
namespace {

using test::awaitTask;
using test::TestJson;
using test::TestResponse;

// Reasons and score keep their defaults; tests that need them take a verdict from the real rules
// instead.
FraudVerdict verdict(FraudLevel level, QStringList explanations, bool model = false) {
    FraudVerdict v;
    v.level = level;
    v.explanations = std::move(explanations);
    v.model = model;
    return v;
}

// Only the first explanation is used, and only the frame around it is translated: the English hint
// still carries "торопят" as it was given. An empty list falls back to a general reminder in the
// chosen language.
TEST(ScamWarningTexts, HintFramesTheFirstExplanationInEitherLanguage) {
    const struct {
        QStringList explanations;
        const AppStrings& table;
        const char* hint;
    } cases[] = {
        {{"торопят", "просят перевести деньги"}, AppStrings::russian(), "Будьте внимательны: торопят."},
        {{"торопят"}, AppStrings::english(), "Be careful: торопят."},
        {{}, AppStrings::russian(), "Будьте внимательны: проверьте, кто вам пишет."},
        {{}, AppStrings::english(), "Be careful: check who is writing to you."},
    };
    for (const auto& c : cases) {
        test::LanguageScope language(c.table);
        EXPECT_EQ(scamHintText(verdict(FraudLevel::suspicious, c.explanations)), QString::fromUtf8(c.hint));
    }
}

// The body is the first explanation with a capital letter and a full stop, followed by fixed
// advice; further explanations are not shown. A verdict raised by the model adds the assistant to
// the source line.
TEST(ScamWarningTexts, CardCarriesBodySourceAndActionsInOrder) {
    test::LanguageScope russian(AppStrings::russian());
    const struct {
        const char* name;
        FraudVerdict verdict;
        const char* body;
        const char* source;
    } cases[] = {
        {"rules", verdict(FraudLevel::fraud, {"просят код из СМС — его не знает даже банк", "торопят"}),
         "Просят код из СМС — его не знает даже банк. Не называйте коды и не переводите деньги.",
         "Проверено на компьютере"},
        {"model only", verdict(FraudLevel::fraud, {"помощник на компьютере считает сообщение подозрительным"}, true),
         "Помощник на компьютере считает сообщение подозрительным. Не называйте коды и не переводите деньги.",
         "Проверено на компьютере · помощник"},
        {"no explanation", verdict(FraudLevel::fraud, {}),
         "Сообщение похоже на известную схему обмана. Не называйте коды и не переводите деньги.",
         "Проверено на компьютере"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const data::AssistantCard card = scamCardOf(c.verdict);
        EXPECT_EQ(card.title, QStringLiteral("Похоже на мошенничество"));
        EXPECT_EQ(card.kind, QStringLiteral("fraud"));
        EXPECT_EQ(card.tone, QStringLiteral("err"));
        EXPECT_EQ(card.body, QString::fromUtf8(c.body));
        EXPECT_EQ(card.srcText, QString::fromUtf8(c.source));
        EXPECT_TRUE(card.nums.empty());
        EXPECT_TRUE(card.sections.empty());
        // Must stop the test on a mismatch, as the loop below indexes three actions.
        ASSERT_EQ(card.actions.size(), 3u);
        // The ids are what the action handler receives, so they stay the same in both languages
        // while the labels change. Order counts too: dismiss comes last and is the one action that
        // is not primary.
        const std::pair<const char*, bool> actions[] = {{"block", true}, {"report", true}, {"dismiss", false}};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(card.actions[i].id, QString::fromLatin1(actions[i].first));
            EXPECT_EQ(card.actions[i].primary, actions[i].second);
        }
        EXPECT_EQ(card.actions[2].text, QStringLiteral("Это свой"));
    }
    // Takes over from the Russian table, which is still in scope. As in the hint, the explanation
    // keeps its language and only the advice and the labels change.
    test::LanguageScope english(AppStrings::english());
    const data::AssistantCard card = scamCardOf(verdict(FraudLevel::fraud, {"торопят"}));
    EXPECT_EQ(card.body, QStringLiteral("Торопят. Don't share codes or send money."));
    EXPECT_EQ(card.actions[2].text, QStringLiteral("I know them"));
}

// A screen that answers the report and block dialogs as told and records its notices.
class FakeScamScreen : public ScamWarningScreen {
public:
    // Can turn false while a dialog is open, so code that awaits an answer has to ask again
    // afterwards.
    bool isShown() const override { return shown; }
    QCoro::Task<std::optional<bool>> confirmBlock(ConfirmBlockDialog) override {
        ++blockDialogs;
        co_return blockAnswer;
    }
    QCoro::Task<std::optional<bool>> confirmReport(FraudReportDialog dialog) override {
        reportDialogs.append(dialog.title);
        // Plays a user who leaves the chat with the dialog open. The answer is still delivered
        // after that, so the caller alone decides whether to drop it.
        if (closeWhileAsking) shown = false;
        co_return reportAnswer;
    }
    void showSnack(const QString& text) override { snacks.append(text); }

    // Three answers are possible: true reports and blocks, false only reports, and an empty value
    // means the dialog was cancelled.
    std::optional<bool> reportAnswer = true;  // also block
    std::optional<bool> blockAnswer = true;
    bool shown = true;
    bool closeWhileAsking = false;
    int blockDialogs = 0;
    QStringList reportDialogs;
    QStringList snacks;
};

// A container over the test backend, with the settings, the runtime and the timers the scam check reads.
class ScamWarningsTest : public ::testing::Test {
protected:
    // The routes are set before signing in, so anything the sign-in loads from the server already
    // finds an answer. The block list starts empty; a test that needs another report answer sets
    // the route again.
    explicit ScamWarningsTest(bool withServer = true) : container(overrides(withServer)) {
        http().route("GET", "/msg/v1/blocks", TestResponse::json(200, {{"items", TestJson::array()}}));
        http().route("PUT", "/msg/v1/blocks/*", TestResponse::json(200, TestJson::object()));
        http().route("POST", "/msg/v1/reports", TestResponse::json(200, {{"blocked", false}}));
        test::signIn(container, "me");
    }

    std::vector<ProviderOverride> overrides(bool withServer) {
        std::vector<ProviderOverride> o = kit.overrides();
        o.push_back(settings.override());
        o.push_back(ondevice::llmRuntimeProvider.overrideWithValue(runtime));
        // The model's time limit runs on this clock, which these tests never advance, so a slow
        // machine cannot turn a model verdict into a rule verdict.
        o.push_back(timersProvider.overrideWithValue(&time));
        // Records each switch of the model and finishes at once, so no real model is loaded or
        // released.
        o.push_back(ondevice::onDeviceModelSwitchProvider.overrideWithValue([this](bool on) -> QCoro::Task<> {
            modelSwitches.push_back(on);
            co_return;
        }));
        // A null client is how the app represents having no server. The test server itself keeps
        // running, which lets a test prove that nothing was sent to it.
        if (!withServer) o.push_back(data::messagesApiClientProvider.overrideWithValue(nullptr));
        return o;
    }

    test::TestHttpsServer& http() { return kit.backend.http(); }
    QSet<QString> blocked() { return container.read(blockedUsersProvider); }
    // Gives a null JSON value when no report has arrived, so a test comparing its text fails
    // cleanly instead of reading the last element of an empty list.
    TestJson lastReport() {
        const auto requests = http().requestsTo("/msg/v1/reports");
        return requests.isEmpty() ? TestJson() : TestJson::parse(requests.back().body.toStdString());
    }

    // A warning model for one incoming message, attached as the chat screen's row would be.
    std::unique_ptr<ScamWarningModel> warning(const char* messageId, const char* authorId, const char* text) {
        // The properties are set before attach(), so the first check already runs for the complete
        // message and not for a half-filled one.
        auto model = std::make_unique<ScamWarningModel>();
        model->setMessageId(QString::fromUtf8(messageId));
        model->setAuthorId(QString::fromUtf8(authorId));
        model->setText(QString::fromUtf8(text));
        model->setProperty("chatId", QStringLiteral("dm:me:x"));
        model->attach(container);
        // The verdict arrives later, from the event loop. The wait is bounded and its result
        // ignored: a message without a warning comes back showing "none", and the caller asserts
        // what it expects.
        test::spinUntil([&] { return model->shows() != u"none"; }, 500);
        return model;
    }

    test::ChatsBackendKit kit;
    test::SettingsKit settings;
    test::FakeTime time;
    std::shared_ptr<test::FakeLlmRuntime> runtime = std::make_shared<test::FakeLlmRuntime>(
        ondevice::GenerationResult{QStringLiteral(R"({"verdict": "fraud"})"), false});
    std::vector<bool> modelSwitches;
    // Declared after everything its overrides use, because overrides() runs while the fixture is
    // being built. In return it is destroyed before the clock, the runtime and the backend it
    // points to.
    ProviderContainer container;
    std::shared_ptr<FakeScamScreen> screen = std::make_shared<FakeScamScreen>();
};

// "Назовите код" is fraud by the rules; a promised payout that is urgent is only suspicious.
const char* kFraud = "Назовите код из СМС, который сейчас придёт";
const char* kSuspiciousText = "Вам положена выплата, срочно";

// Reports go out through the reporter without any dialog, and the exact body is compared. Without
// reasons the comment key is absent altogether, and of ten reasons only the first eight are sent.
TEST_F(ScamWarningsTest, ReportBodyFollowsReasonsAndBlockChoice) {
    QStringList ten;
    for (int i = 1; i <= 10; ++i) ten << QStringLiteral("r%1").arg(i);
    const struct {
        const char* name;
        bool alsoBlock;
        QStringList reasons;
        TestJson answer;
        const char* body;
        bool blockedAfter;
    } cases[] = {
        {"no reasons, no comment",
         true,
         {},
         {{"blocked", true}},
         R"({"target_user_id":"t1","reason":"fraud","conversation_id":"dm:me:t1","also_block":true})",
         true},
        {"ten reasons, eight in the comment",
         false,
         ten,
         {{"blocked", false}},
         R"({"target_user_id":"t2","reason":"fraud","conversation_id":"dm:me:t2","comment":"Orvel на компьютере: r1, r2, r3, r4, r5, r6, r7, r8","also_block":false})",
         false},
        {"also-block off, but the server blocked",
         false,
         {"code_request"},
         {{"blocked", true}},
         R"({"target_user_id":"t3","reason":"fraud","conversation_id":"dm:me:t3","comment":"Orvel на компьютере: code_request","also_block":false})",
         true},
        {"an answer without the flag",
         false,
         {"link"},
         TestJson::object(),
         R"({"target_user_id":"t4","reason":"fraud","conversation_id":"dm:me:t4","comment":"Orvel на компьютере: link","also_block":false})",
         false},
    };
    // Each case reports another user, because the container and its set of blocked users are
    // shared by all cases.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = QStringLiteral("t%1").arg(++n);
        http().route("POST", "/msg/v1/reports", TestResponse::json(200, c.answer));
        const ReportResult result =
            awaitTask(container.read(scamReporterProvider)
                          ->reportFraud(c.alsoBlock, QStringLiteral("dm:me:") + target, c.reasons, target));
        EXPECT_EQ(result, ReportResult::sent);
        // A text comparison, so the order of the keys is checked as well as their values.
        EXPECT_EQ(lastReport().dump(), c.body);
        // The server has the last word here: in the third case no block was requested, yet the
        // answer says blocked and the user is blocked locally. A missing flag counts as false.
        EXPECT_EQ(blocked().contains(target), c.blockedAfter);
    }
    EXPECT_TRUE(http().requestsTo("/msg/v1/blocks/t1").isEmpty()) << "the report blocks on the server itself";
}

// Follows a report from the dialog to the notice. A failure is told apart by status, 429 as the
// daily limit and 503 as no connection, and in both cases the block that was asked for is dropped
// along with the report.
TEST_F(ScamWarningsTest, ConfirmedReportEndsWithOneNotice) {
    const struct {
        const char* name;
        std::optional<bool> alsoBlock;
        bool closeWhileAsking;
        int status;
        const char* snack;  // nullptr: none
        bool requested;
        bool blockedAfter;
    } cases[] = {
        {"sent and blocked", true, false, 200, "Жалоба отправлена, собеседник заблокирован.", true, true},
        {"sent", false, false, 200, "Жалоба отправлена модератору.", true, false},
        {"daily limit", true, false, 429, "Слишком много жалоб за сутки. Попробуйте завтра.", true, false},
        {"server down", true, false, 503, "Не получилось отправить жалобу — нет связи.", true, false},
        {"cancelled", std::nullopt, false, 200, nullptr, false, false},
        {"screen left during the dialog", true, true, 200, nullptr, false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString target = QStringLiteral("x%1").arg(++n);
        SCOPED_TRACE(c.name);
        // Each case counts its own requests, so those of the case before must go first.
        http().clearRequests();
        // The answer says "not blocked" even in the first case, where the user ends up blocked.
        // After a successful report the user's own choice is enough, just as the server's flag
        // alone is enough in the test above.
        http().route("POST", "/msg/v1/reports", TestResponse::json(c.status, {{"blocked", false}}));
        *screen = FakeScamScreen();
        screen->reportAnswer = c.alsoBlock;
        screen->closeWhileAsking = c.closeWhileAsking;
        awaitTask(confirmFraudReport(container, screen, QStringLiteral("dm:me:x"), {"code_request"}, target));
        // The dialog opens exactly once in every case, so the cases differ only in what follows
        // its answer.
        EXPECT_EQ(screen->reportDialogs, QStringList{QStringLiteral("Пожаловаться на мошенника?")});
        EXPECT_EQ(screen->snacks, c.snack ? QStringList{QString::fromUtf8(c.snack)} : QStringList{});
        // Cancelling sends nothing, and neither does a "yes" given after the screen was left.
        EXPECT_EQ(http().requestsTo("/msg/v1/reports").size(), c.requested ? 1 : 0);
        EXPECT_EQ(blocked().contains(target), c.blockedAfter) << "a failed or dropped report blocks nobody";
    }
}

// A dismissal is tied to the message and a block to the author. Two messages from one sender and
// one from another are enough to tell these apart.
TEST_F(ScamWarningsTest, DismissHidesThatMessageOnlyAndABlockHidesEveryWarningOfTheSender) {
    runtime->loaded = false;  // the rules alone
    auto first = warning("m1", "crook", kFraud);
    auto second = warning("m2", "crook", kSuspiciousText);
    auto other = warning("m3", "someone", kFraud);
    ASSERT_EQ(first->shows(), QStringLiteral("card"));
    ASSERT_EQ(second->shows(), QStringLiteral("hint"));
    EXPECT_EQ(second->hintText(), QStringLiteral("Будьте внимательны: торопят."));

    // The verdict is copied out while the first card is still showing, so the subject stays usable
    // after that warning is hidden.
    ScamWarningSubject subject{
        QStringLiteral("m1"), QStringLiteral("dm:me:crook"), QStringLiteral("crook"), {}, *first->verdict()};
    awaitTask(onScamCardAction(container, screen, subject, QStringLiteral("dismiss")));
    // No waiting is needed: once the action's task has ended, the attached models already show the
    // new state.
    EXPECT_EQ(first->shows(), QStringLiteral("none"));
    EXPECT_EQ(second->shows(), QStringLiteral("hint")) << "the sender's other warnings stay";

    awaitTask(onScamCardAction(container, screen, subject, QStringLiteral("block")));
    EXPECT_EQ(screen->blockDialogs, 1);
    EXPECT_EQ(http().requestsTo("/msg/v1/blocks/crook").size(), 1);
    // The second message was never dismissed; it disappears because its author is now blocked,
    // while the other sender's card stays.
    EXPECT_EQ(second->shows(), QStringLiteral("none"));
    EXPECT_EQ(other->shows(), QStringLiteral("card"));

    // A report from the card names the chat, the verdict's reasons and the author.
    subject.authorId = QStringLiteral("someone");
    subject.verdict = *other->verdict();
    // Reports without blocking the author.
    screen->reportAnswer = false;
    awaitTask(onScamCardAction(container, screen, subject, QStringLiteral("report")));
    const TestJson body = lastReport();
    EXPECT_EQ(body.value("target_user_id", ""), "someone");
    EXPECT_EQ(body.value("conversation_id", ""), "dm:me:crook");
    EXPECT_EQ(body.value("comment", ""), "Orvel на компьютере: code_request");
}

// The rules find this text suspicious, which shows as a hint, and only the model raises it to
// fraud and a card. The kind of warning thus tells which verdict is on screen.
TEST_F(ScamWarningsTest, VerdictsAreComputedAgainWhenTheOnDeviceModeTurns) {
    runtime->answer = {R"({"verdict": "fraud"})", false};
    auto model = warning("m1", "crook", kSuspiciousText);
    ASSERT_EQ(model->shows(), QStringLiteral("card"));
    EXPECT_TRUE(model->verdict()->model);
    ASSERT_EQ(runtime->requests.size(), 1u);

    awaitTask(container.notifier(ondevice::aiModeProvider).setOnDevice(false));
    // The same model object must change by itself: it listens to its verdict, which is worked out
    // again when the mode turns.
    ASSERT_TRUE(test::spinUntil([&] { return model->shows() == u"hint"; }));
    EXPECT_FALSE(model->verdict()->model);
    EXPECT_EQ(runtime->requests.size(), 1u) << "off means the rules alone";
    EXPECT_EQ(settings.store->getBool(QStringLiteral("ondevice_ai")), false);

    awaitTask(container.notifier(ondevice::aiModeProvider).setOnDevice(true));
    ASSERT_TRUE(test::spinUntil([&] { return model->shows() == u"card"; }));
    // Turning the mode back on asks the model a second time; the earlier answer is not reused.
    EXPECT_EQ(runtime->requests.size(), 2u);
    // The model is switched once for each change, in order, and not at the start.
    EXPECT_EQ(modelSwitches, (std::vector<bool>{false, true}));

    // The cloud switch is no part of the check: the verdict stays as it is.
    awaitTask(container.notifier(ondevice::aiModeProvider).setCloudFallback(false));
    // Lets a recomputation that was wrongly queued run first; without this the count could look
    // right only because it was read too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(runtime->requests.size(), 2u);
    EXPECT_EQ(settings.store->getBool(QStringLiteral("cloud_fallback")), false);
}

// Four checks are started back to back and must finish in that order. All of them have to be
// loading right after they were asked, which shows that the rules do not hold up the calling
// thread.
TEST_F(ScamWarningsTest, RuleVerdictsArriveFromTheirOwnThreadInTheOrderAsked) {
    runtime->loaded = false;  // the rules alone
    // A long text first: a later short one must not overtake it.
    const QString texts[] = {QString::fromUtf8(kFraud).repeated(90), QString::fromUtf8(kSuspiciousText),
                             QStringLiteral("Привет"), QString::fromUtf8(kFraud)};
    std::vector<ScamCheckKey> keys;
    std::vector<size_t> arrived;
    // Keeps every subscription alive until the end of the test; a verdict that nobody listens to
    // is dropped, as the next test shows.
    std::vector<std::optional<ProviderSubscription>> rows(std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i) {
        // Only the last key is marked as a first message, so the keys also differ in a sender fact
        // that has to reach the rules.
        keys.push_back({.firstMessage = i == 3, .messageId = QStringLiteral("m%1").arg(i), .text = texts[i]});
        rows[i].emplace(container.listen(scamVerdictProvider(keys[i]), [&arrived, i](const auto&, const auto& value) {
            // The loading state is reported to listeners too and must not count as an arrival.
            if (!value.isLoading()) arrived.push_back(i);
        }));
        EXPECT_TRUE(container.read(scamVerdictProvider(keys[i])).isLoading()) << "worked out on this thread";
    }
    ASSERT_TRUE(test::spinUntil([&] { return arrived.size() == keys.size(); }));
    EXPECT_EQ(arrived, (std::vector<size_t>{0, 1, 2, 3}));
    // The verdict worked out in the background must equal a direct call with the sender rebuilt
    // from the key, so nothing is lost on the way to the other thread.
    for (const ScamCheckKey& key : keys)
        EXPECT_EQ(container.read(scamVerdictProvider(key)).value(), checkMessageRules({}, key.text, key.sender()))
            << key.messageId.toStdString();
}

TEST_F(ScamWarningsTest, AVerdictThatComesAfterItsRowIsGoneIsDropped) {
    // Rebuilds the key the model uses: these rows set only id and text, and the other fields keep
    // their defaults. A key that differed anywhere would make the exists() checks pass without
    // testing anything.
    const auto keyOf = [](const ScamWarningModel& m) {
        return ScamCheckKey{.messageId = m.messageId(), .text = m.text()};
    };
    // The rules still at work when the row goes.
    {
        auto model = std::make_unique<ScamWarningModel>();
        model->setMessageId(QStringLiteral("m1"));
        model->setText(QString::fromUtf8(kSuspiciousText));
        model->attach(container);
        // Taken before the model is destroyed, since it is read from the model.
        const ScamCheckKey key = keyOf(*model);
        model.reset();
        // Waits for both ends: the provider entry must be gone and the worker must have finished,
        // so that its late result has had its chance to do harm before the test goes on.
        ASSERT_TRUE(test::spinUntil(
            [&] { return !container.exists(scamVerdictProvider(key)) && workerthreads::running() == 0; }));
    }
    // The model's answer held until the row is gone.
    runtime->requests.clear();
    runtime->hold = true;
    runtime->answer = {R"({"verdict": "fraud"})", false};
    auto model = std::make_unique<ScamWarningModel>();
    model->setMessageId(QStringLiteral("m2"));
    model->setText(QString::fromUtf8(kSuspiciousText));
    model->attach(container);
    const ScamCheckKey key = keyOf(*model);
    // The row may go only after the model has its question; otherwise this would repeat the first
    // part, where the rules were still at work.
    ASSERT_TRUE(test::spinUntil([&] { return runtime->requests.size() == 1; }));
    model.reset();
    ASSERT_TRUE(test::spinUntil([&] { return !container.exists(scamVerdictProvider(key)); }));
    runtime->release();
    // The time limit's timer ends together with the model call, so an empty clock shows that the
    // late answer has been taken in.
    ASSERT_TRUE(test::spinUntil([&] { return time.pendingTimers() == 0; }));
    QCoreApplication::processEvents();
    // Checked again after the answer: it must not bring the dropped entry back.
    EXPECT_FALSE(container.exists(scamVerdictProvider(key)));
    // A new row for that message asks again and shows the answer.
    runtime->hold = false;
    // Uses the same message id and text as the dropped row, so a leftover verdict would be found
    // here if there were one.
    auto again = warning("m2", "crook", kSuspiciousText);
    EXPECT_EQ(again->shows(), QStringLiteral("card"));
    EXPECT_EQ(runtime->requests.size(), 2u);
}

class ScamWarningsWithoutServer : public ScamWarningsTest {
protected:
    // The base constructor builds the container, so the choice has to be passed to it; by the time
    // this body runs it is too late to change the overrides.
    ScamWarningsWithoutServer() : ScamWarningsTest(false) {}
};

// Blocking and reporting part ways here. The block takes effect on this computer without a server,
// and the notice must name it but still say that the report was not sent.
TEST_F(ScamWarningsWithoutServer, AReportIsNeverAnnouncedAsSentAndBlocksHereWhenAsked) {
    const struct {
        bool alsoBlock;
        const char* snack;
    } cases[] = {
        {true, "Собеседник заблокирован на этом компьютере. Жалоба не отправлена: нет связи с сервером."},
        {false, "Жалоба не отправлена: нет связи с сервером."},
    };
    for (const auto& c : cases) {
        *screen = FakeScamScreen();
        screen->reportAnswer = c.alsoBlock;
        // A different user for each case, so the block from the first cannot show up in the
        // second.
        const QString target = c.alsoBlock ? QStringLiteral("a") : QStringLiteral("b");
        awaitTask(confirmFraudReport(container, screen, QStringLiteral("dm:me:x"), {}, target));
        EXPECT_EQ(screen->snacks, QStringList{QString::fromUtf8(c.snack)});
        EXPECT_EQ(blocked().contains(target), c.alsoBlock);
    }
    // The server is up and would have recorded a report, so the empty list shows that none was
    // attempted.
    EXPECT_TRUE(http().requestsTo("/msg/v1/reports").isEmpty());
}

}  // namespace
}  // namespace orvel::chats
