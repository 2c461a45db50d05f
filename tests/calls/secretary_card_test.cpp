// The receptionist's card on the wire and in the chat, the inbox it is filed in, and one typed run
// from the greeting to the card that goes out.

#include <gtest/gtest.h>

#include <QTimeZone>

#include "calls/secretary/LiveSecretaryService.h"
#include "calls/secretary/SecretaryInbox.h"
#include "calls/wire/CallWireErrors.h"
#include "core/text/AppStrings.h"
#include "support/AwaitTask.h"
#include "support/FakeTime.h"
#include "support/InMemorySecureStore.h"
#include "support/QtPrinters.h"

namespace orvel::calls {
namespace {

using Json = nlohmann::ordered_json;
using test::awaitTask;

// A fixed instant, 2023-11-14T22:13:20 UTC, which the expected JSON below spells out with
// milliseconds.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

// A card that is urgent and has a message. Caller name, callback and transcript keep their
// defaults, so tests set them where they matter.
SecretaryCard card(const QString& callId, QString topic = QStringLiteral("Трубы")) {
    SecretaryCard c;
    c.callId = callId;
    c.conversationId = QStringLiteral("dm:alice:bob");
    c.fromUserId = QStringLiteral("alice");
    c.at = kNow;
    c.topic = std::move(topic);
    c.urgency = SecretaryUrgency::urgent;
    c.leftMessage = true;
    return c;
}

TEST(SecretaryCardJson, RoundTripsAndReadsLenientValuesWithinLimits) {
    SecretaryCard full = card(QStringLiteral("c-1"));
    full.callerName = QStringLiteral("Вера");
    full.callback = QStringLiteral("завтра");
    full.transcript = {QStringLiteral("Трубы")};
    const Json json = secretaryCardToJson(full);
    // ordered_json keeps insertion order, so comparing the dumped text pins the order of the keys
    // as well as their values.
    EXPECT_EQ(json.dump(),
              R"({"t":"secretary_card","v":1,"call_id":"c-1","conversation_id":"dm:alice:bob","from_user_id":"alice",)"
              R"("at":"2023-11-14T22:13:20.000Z","caller_name":"Вера","topic":"Трубы","urgency":"urgent",)"
              R"("callback":"завтра","left_message":true,"transcript":["Трубы"]})");
    EXPECT_EQ(parseSecretaryCard(json, kNow), full);

    // Wrong values in optional fields do not reject the card: urgency in capitals becomes unknown,
    // an unreadable time becomes the passed kNow and a numeric topic becomes empty.
    Json odd = Json::parse(R"({"t":"secretary_card","call_id":"c-2","conversation_id":"dm:a:b","from_user_id":"a",
                               "left_message":"no","urgency":"URGENT","at":"yesterday","topic":7})");
    odd["transcript"] = Json::array();
    for (int i = 0; i < 20; ++i) odd["transcript"].push_back("line " + std::to_string(i));
    // A number within the first 12 items. Items 0 to 11 are looked at and this one is skipped
    // without a replacement from further on, so 12 - 1 = 11 lines remain.
    odd["transcript"][3] = 5;
    const SecretaryCard read = parseSecretaryCard(odd, kNow);
    EXPECT_TRUE(read.leftMessage) << "only exactly false says no message was left";
    EXPECT_EQ(read.urgency, SecretaryUrgency::unknown);
    EXPECT_EQ(read.at, kNow);
    EXPECT_EQ(read.topic, QString());
    EXPECT_EQ(read.transcript.size(), 11) << "12 items looked at, the number skipped";
    // With the string "no" above, this covers the three ways to the flag: a wrong type and a
    // missing key both read as true, and a real false reads as false.
    odd.erase("left_message");
    EXPECT_TRUE(parseSecretaryCard(odd, kNow).leftMessage);
    odd["left_message"] = false;
    EXPECT_FALSE(parseSecretaryCard(odd, kNow).leftMessage);
    // An overlong id is cut to 64 characters and does not cause a rejection.
    odd["call_id"] = std::string(100, 'x');
    EXPECT_EQ(parseSecretaryCard(odd, kNow).callId.size(), 64);

    // Identity is strict where the details are lenient: another message type or a missing sender
    // throws.
    EXPECT_THROW(parseSecretaryCard(Json::parse(R"({"t":"call","call_id":"c"})"), kNow), CallFormatError);
    EXPECT_THROW(
        parseSecretaryCard(Json::parse(R"({"t":"secretary_card","call_id":"c","conversation_id":"dm:a:b"})"), kNow),
        CallFormatError);
    // This card parsed a moment ago, so the throw comes from the transcript being a string. An
    // item of the wrong type is skipped, but a list of the wrong type is an error of its own kind.
    odd["transcript"] = "words";
    EXPECT_THROW(parseSecretaryCard(odd, kNow), CallTypeError);
}

TEST(SecretaryCardText, NamesTheCallerTheTopicUrgencyAndCallBackInTheAppLanguage) {
    SecretaryCard named = card(QStringLiteral("c-1"));
    named.callerName = QStringLiteral("Вера");
    named.callback = QStringLiteral("завтра");
    SecretaryCard silent = card(QStringLiteral("c-2"), QString());
    // The urgency stays urgent from card(), yet the expected text has no urgency line: a card
    // without a message says just that.
    silent.leftMessage = false;
    SecretaryCard calm = card(QStringLiteral("c-3"), QString());
    // Without a topic the topic line disappears, while normal urgency is still spelled out.
    calm.urgency = SecretaryUrgency::normal;
    struct Case {
        // References, so the strings and cards must outlive the array; the cards are locals
        // declared ahead of it.
        const AppStrings& strings;
        const SecretaryCard& card;
        QString text;
    };
    const Case cases[] = {
        {AppStrings::russian(), named,
         QStringLiteral(
             "📞 Орвел, ИИ-секретарь: Звонил(а) Вера.\nВопрос: Трубы\nСрочность: срочно\nПерезвонить: завтра")},
        {AppStrings::english(), named,
         QStringLiteral("📞 Orvel, AI receptionist: Вера called.\nTopic: Трубы\nUrgency: urgent\nCall back: завтра")},
        {AppStrings::russian(), silent,
         QStringLiteral("📞 Орвел, ИИ-секретарь: Звонок.\nСообщение оставлять не стал(а).")},
        {AppStrings::russian(), calm, QStringLiteral("📞 Орвел, ИИ-секретарь: Звонок.\nСрочность: не срочно")},
    };
    for (const Case& c : cases) {
        // The current language is global state that secretaryCardText reads, so it is switched
        // before each call.
        AppStrings::setCurrent(c.strings);
        EXPECT_EQ(secretaryCardText(c.card), c.text);
    }
    // Puts Russian back, so that tests running later in the same process do not inherit the
    // language of a case.
    AppStrings::setCurrent(AppStrings::russian());
}

TEST(SecretaryCardBuild, KeepsTheWordsOnlyWhenAskedAndDropsAllAfterARefusal) {
    SecretarySettings withWords;
    withWords.transcript = true;
    SecretaryDialog spoke(withWords, QStringLiteral("Вера"));
    spoke.onUtterance(QStringLiteral("Насчёт ремонта, срочно"));
    const SecretaryCard kept =
        buildSecretaryCard(spoke, QStringLiteral("c"), QStringLiteral("dm:a:b"), QStringLiteral("a"), kNow);
    // The topic loses its leading preposition and gains a capital, while the transcript keeps the
    // sentence as it was spoken.
    EXPECT_EQ(kept.topic, QStringLiteral("Ремонта, срочно"));
    EXPECT_EQ(kept.transcript, QStringList{QStringLiteral("Насчёт ремонта, срочно")});
    EXPECT_TRUE(kept.leftMessage);

    // The same sentence with default settings: the words stay out of the card unless the
    // transcript setting is on.
    SecretaryDialog quiet(SecretarySettings{}, QStringLiteral("Вера"));
    quiet.onUtterance(QStringLiteral("Насчёт ремонта, срочно"));
    EXPECT_TRUE(buildSecretaryCard(quiet, QStringLiteral("c"), QStringLiteral("dm:a:b"), QStringLiteral("a"), kNow)
                    .transcript.isEmpty());

    SecretaryDialog refused(withWords, QStringLiteral("Вера"));
    refused.onUtterance(QStringLiteral("Насчёт ремонта"));
    // The transcript setting is on here too, so the empty transcript comes from the refusal. The
    // dialog may still hold the earlier topic; it is the card built from it that must not carry
    // it.
    refused.onUtterance(QStringLiteral("ничего не надо"));
    const SecretaryCard none =
        buildSecretaryCard(refused, QStringLiteral("c"), QStringLiteral("dm:a:b"), QStringLiteral("a"), kNow);
    EXPECT_FALSE(none.leftMessage);
    EXPECT_TRUE(none.topic.isEmpty());
    EXPECT_TRUE(none.transcript.isEmpty());
    EXPECT_EQ(none.urgency, SecretaryUrgency::unknown);
    // An empty topic is left out of the JSON as a key, not written as an empty string.
    EXPECT_FALSE(secretaryCardToJson(none).contains("topic"));
}

class SecretaryInboxTest : public ::testing::Test {
protected:
    // Shared by the inboxes of one test, so a second inbox can read what the first one saved.
    // GoogleTest builds a new fixture per test, so nothing carries over between tests.
    std::shared_ptr<test::InMemorySecureStore> store = std::make_shared<test::InMemorySecureStore>();
};

TEST_F(SecretaryInboxTest, KeepsTheNewest50AndMovesARepeatedCallToTheTopAsFresh) {
    SecretaryInbox inbox(store, secretaryInboxKey(QStringLiteral("bob")));
    // Each add is awaited before the next, which fixes the order. Ids run from c-0 to c-50, one
    // more than fits, so c-0 is dropped.
    for (int i = 0; i < 51; ++i) awaitTask(inbox.add(card(QStringLiteral("c-%1").arg(i))));
    ASSERT_EQ(inbox.items().size(), 50u);
    EXPECT_EQ(inbox.items().front().card.callId, QStringLiteral("c-50"));
    EXPECT_EQ(inbox.items().back().card.callId, QStringLiteral("c-1")) << "the oldest went";

    awaitTask(inbox.setState(QStringLiteral("c-7"), SecretaryCardState::done));
    // One of 50 cards is done, so 49 are fresh.
    EXPECT_EQ(inbox.freshCount(), 49);
    // The same call id replaces the stored card and does not add a second one: the size stays 50,
    // the new topic shows, and the done state is reset, which brings the count back to 50.
    awaitTask(inbox.add(card(QStringLiteral("c-7"), QStringLiteral("Снова"))));
    EXPECT_EQ(inbox.items().size(), 50u);
    EXPECT_EQ(inbox.items().front().card.topic, QStringLiteral("Снова"));
    EXPECT_EQ(inbox.items().front().state, SecretaryCardState::fresh);
    EXPECT_EQ(inbox.freshCount(), 50);
}

TEST_F(SecretaryInboxTest, StoresPerAccountAndLoadsBeforeTheFirstCardIsAdded) {
    {
        // The scope ends this inbox, so the later one for the same account can know the card only
        // from the store.
        SecretaryInbox bob(store, secretaryInboxKey(QStringLiteral("bob")));
        awaitTask(bob.add(card(QStringLiteral("old"))));
        awaitTask(bob.setState(QStringLiteral("old"), SecretaryCardState::later));
    }
    SecretaryInbox carol(store, secretaryInboxKey(QStringLiteral("carol")));
    awaitTask(carol.firstLoad());
    EXPECT_TRUE(carol.items().empty()) << "another account's cards are not shown";

    SecretaryInbox bob(store, secretaryInboxKey(QStringLiteral("bob")));
    // No firstLoad is awaited here on purpose: add has to read the stored list itself, or saving
    // would overwrite the old card.
    awaitTask(bob.add(card(QStringLiteral("new"))));
    ASSERT_EQ(bob.items().size(), 2u) << "the stored card was read before the new one was saved";
    EXPECT_EQ(bob.items()[0].card.callId, QStringLiteral("new"));
    EXPECT_EQ(bob.items()[1].state, SecretaryCardState::later);

    // A number, a card without its ids, and a readable card with an unknown state. The first two
    // are skipped; the third is kept and its state falls back to fresh.
    store->entries[secretaryInboxKey(QStringLiteral("dave"))] = QStringLiteral(
        R"([5, {"t":"secretary_card"}, {"t":"secretary_card","call_id":"x","conversation_id":"dm:a:b","from_user_id":"a","inbox_state":"odd"}])");
    SecretaryInbox dave(store, secretaryInboxKey(QStringLiteral("dave")));
    awaitTask(dave.firstLoad());
    ASSERT_EQ(dave.items().size(), 1u) << "unreadable items are skipped";
    EXPECT_EQ(dave.items()[0].state, SecretaryCardState::fresh);

    // Set before the inbox is created, so that its very first read fails.
    store->failingReads.insert(secretaryInboxKey(QStringLiteral("erin")));
    SecretaryInbox erin(store, secretaryInboxKey(QStringLiteral("erin")));
    awaitTask(erin.add(card(QStringLiteral("c"))));
    EXPECT_EQ(erin.items().size(), 1u) << "a failed load still lets cards in";
}

// A typed run: the caller's replies come through the transcript, the card goes out at the end.
struct TypedRun {
    // The callbacks capture this, so a TypedRun must stay where it was built. No speech dependency
    // is given, and the run falls back to typed replies.
    TypedRun() {
        LiveSecretaryService::Deps deps;
        deps.transcript = transcript;
        deps.myUserId = QStringLiteral("alice");
        // Reads the member when called, so a test can change the name between construction and
        // start.
        deps.myName = [this] { return name; };
        deps.sendCard = [this](SecretaryCard c) -> QCoro::Task<> {
            cards << c;
            co_return;
        };
        deps.now = [] { return kNow; };
        service = LiveSecretaryService::create(std::move(deps));
    }
    void start() {
        SecretaryRequest request;
        request.call.callId = QStringLiteral("c-1");
        request.call.conversationId = QStringLiteral("dm:alice:bob");
        // Keeps the task so that tests can ask whether it is done; settle then carries it to its
        // first wait.
        running = std::make_unique<test::Watched<void>>(service->runReceptionist(request));
        settle();
    }
    static void settle() {
        // Handling one event can post another, so a single pass might stop halfway through a chain
        // of resumed coroutines.
        for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    }
    void reply(const QString& text) {
        // A failed ASSERT returns from this helper only: the text is not submitted, and the
        // calling test goes on with the failure recorded.
        ASSERT_TRUE(transcript->isWaitingForTypedReply());
        transcript->submitTypedReply(text);
        settle();
    }
    QStringList lines() const {
        QStringList out;
        // The speaker prefix lets one list comparison check who spoke as well as what was said.
        for (const SecretaryLine& l : transcript->lines())
            out << (l.fromReceptionist ? QStringLiteral("R: ") : QStringLiteral("C: ")) + l.text;
        return out;
    }

    // Declared first and so destroyed last, because the transcript keeps a pointer to it while the
    // service and the running task are torn down.
    test::FakeTime time;
    std::shared_ptr<SecretaryTranscript> transcript = std::make_shared<SecretaryTranscript>(&time);
    QString name = QStringLiteral("Алиса");
    QList<SecretaryCard> cards;
    std::shared_ptr<LiveSecretaryService> service;
    std::unique_ptr<test::Watched<void>> running;
};

TEST(SecretaryRun, TypedRepliesGoThroughTheTranscriptAndTheCardGoesOutAtTheEnd) {
    TypedRun run;
    run.start();
    EXPECT_TRUE(run.transcript->typedMode()) << "no speech on this device";
    run.reply(QStringLiteral("Насчёт ремонта"));
    run.reply(QStringLiteral("да"));
    ASSERT_TRUE(run.running->done());
    EXPECT_FALSE(run.transcript->isWaitingForTypedReply());
    // Greeting, reply, question, reply and closing make five lines.
    EXPECT_EQ(run.lines().size(), 5);
    EXPECT_TRUE(run.lines()[0].endsWith(QStringLiteral("Скажите, по какому вопросу вы звоните?")));
    EXPECT_EQ(run.lines().mid(1),
              (QStringList{QStringLiteral("C: Насчёт ремонта"), QStringLiteral("R: Понятно. Это срочно?"),
                           QStringLiteral("C: да"),
                           QStringLiteral("R: Спасибо! Передам: Ремонта. Отмечу, что срочно. До свидания!")}));
    ASSERT_EQ(run.cards.size(), 1);
    EXPECT_EQ(run.cards[0].callId, QStringLiteral("c-1"));
    EXPECT_EQ(run.cards[0].fromUserId, QStringLiteral("alice"));
    EXPECT_EQ(run.cards[0].urgency, SecretaryUrgency::urgent);
}

TEST(SecretaryRun, UnansweredTurnsTimeOutAfter32SecondsAndTwoEndTheScript) {
    TypedRun run;
    // Cleared before start, so the greeting has to ask for an introduction as well as the topic.
    run.name.clear();
    run.start();
    EXPECT_TRUE(
        run.lines()[0].endsWith(QStringLiteral("Представьтесь, пожалуйста, и скажите, по какому вопросу звоните.")));
    // One millisecond short of the limit the turn is still open; the next advance reaches the
    // limit exactly.
    run.time.advance(LiveSecretaryService::kTypedReplyMs - 1);
    run.settle();
    EXPECT_TRUE(run.transcript->isWaitingForTypedReply());
    run.time.advance(1);
    run.settle();
    // Its check for an open wait also shows that the timeout led to a second turn. This silence
    // follows the first directly, and two in a row end the script.
    run.reply(QString());  // an empty reply is a silence too
    ASSERT_TRUE(run.running->done());
    EXPECT_EQ(run.lines().last(), QStringLiteral("R: Вас не слышно. Передам, что вы звонили. До свидания!"));
    ASSERT_EQ(run.cards.size(), 1);
    EXPECT_FALSE(run.cards[0].leftMessage);
    // The second turn ended by a reply and not by its timer, so that timer must have been
    // cancelled.
    EXPECT_EQ(run.time.pendingTimers(), 0);
}

TEST(SecretaryRun, AStopDuringTheGreetingEndsTheRunWithACardThatSaysNoMessage) {
    TypedRun run;
    run.start();
    // A stop still produces a card, so the call leaves a trace even though the caller said
    // nothing.
    run.service->stopReceptionist();
    run.settle();
    ASSERT_TRUE(run.running->done());
    EXPECT_FALSE(run.service->running());
    ASSERT_EQ(run.cards.size(), 1);
    EXPECT_FALSE(run.cards[0].leftMessage);
    EXPECT_EQ(run.lines().size(), 1) << "nothing is said after the stop";
}

}  // namespace
}  // namespace orvel::calls
