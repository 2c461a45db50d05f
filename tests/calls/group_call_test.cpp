// The group call bar: its lines from the group's state, the 10 s poll of the calls service on the
// TLS test backend with fake time, and the bar in a real window opening the call by a click.

#include <gtest/gtest.h>

#include "account/session/ProfileProviders.h"
#include "calls/BackendController.h"
#include "calls/CallsQml.h"
#include "calls/controller/CallProviders.h"
#include "calls/group/GroupCallBarModel.h"
#include "calls/group/GroupCallPoller.h"
#include "calls/group/GroupCallProviders.h"
#include "calls/group/GroupCallRules.h"
#include "chats/conversation/ChatContacts.h"
#include "core/navigation/Navigator.h"
#include "core/providers/AppProviders.h"
#include "core/text/AppStrings.h"
#include "support/AwaitTask.h"
#include "support/QtPrinters.h"
#include "support/RecordingNavigator.h"
#include "support/SettingsKit.h"
#include "support/TestBackend.h"

namespace orvel::calls {
namespace {

using Json = nlohmann::ordered_json;
using test::spinUntil;
using test::TestResponse;

// Checks that a group call's state becomes the right bar and participants sheet, and that the
// state itself arrives by polling. The first tests build a state by hand and read the finished
// texts; the polling tests listen to the state provider while a fake clock decides when the next
// fetch is due; the window tests join both ends, from the served JSON to a click. The same
// contacts and own id feed the text tests and the window. A new answer is served by replacing the
// route and then moving fake time on.
const QString kMe = QStringLiteral("me");

// Each contact stands for one way of naming. Anna has two words, so the bar shortens her to the
// first; Boris has one; Vera's name is blank and falls back to the general word for a participant.
// The ids gleb, dina and zoe are not here, so they take the same fallback.
std::vector<chats::Contact> contacts() {
    return {chats::Contact{QStringLiteral("anna"), QStringLiteral("Анна Петрова"), {}, {}, false, false},
            chats::Contact{QStringLiteral("boris"), QStringLiteral("Борис"), {}, {}, false, false},
            chats::Contact{QStringLiteral("vera"), QStringLiteral("  "), {}, {}, false, false}};
}

GroupCallState callWith(QStringList ids, int limit = 50, CallKind kind = CallKind::audio) {
    GroupCallState state;
    state.active = true;
    CallRecord record;
    record.callId = QStringLiteral("c1");
    record.kind = kind;
    record.mode = QStringLiteral("drop_in");
    state.call = record;
    // The second field is the microphone: on for anna, off for the others. The sheet test reads it
    // back as "микрофон включён" and "без звука".
    for (const QString& id : ids) state.participants.push_back({id, id == QLatin1String("anna")});
    state.limit = limit;
    return state;
}

TEST(GroupCallBarText, LinesHeadingAndActionFollowTheParticipants) {
    // The current strings are shared by the whole process, so the language is set before the first
    // text is built.
    AppStrings::setCurrent(AppStrings::russian());
    struct Case {
        const char* name;
        GroupCallState state;
        QString heading;
        QString line;
        QString action;
        bool canJoin;
    };
    const QStringList five{"anna", "boris", "vera", "gleb", "dina"};
    // The line names three people at most and counts the rest: five people give three names and 5
    // - 3 = 2 more, while exactly three give no tail. For the action, being in the call comes
    // first, even at 2 of 2. Next comes a full call, where the count has reached the limit, so 1
    // of 0 is full too. Otherwise one can join.
    const Case cases[] = {
        {"five others", callWith(five), "Идёт звонок · 5 из 50", "Анна, Борис, участник и ещё 2", "Войти", true},
        {"full", callWith({"anna", "boris"}, 2), "Идёт звонок · 2 из 2", "Анна, Борис", "Мест нет", false},
        {"me among them", callWith({"boris", kMe}, 2), "Идёт звонок · 2 из 2", "Борис, вы", "Вы в звонке", false},
        {"me with room left", callWith({kMe}), "Идёт звонок · 1 из 50", "вы", "Вы в звонке", false},
        {"nobody yet", callWith({}), "Идёт звонок · 0 из 50", "Звонок начинается", "Войти", true},
        {"exactly three", callWith({"anna", "boris", "gleb"}), "Идёт звонок · 3 из 50", "Анна, Борис, участник",
         "Войти", true},
        {"limit none", callWith({"anna"}, 0), "Идёт звонок · 1 из 0", "Анна", "Мест нет", false},
    };
    for (const Case& c : cases) {
        const GroupCallBarView view = groupCallBarView(c.state, kMe, contacts());
        EXPECT_TRUE(view.shown) << c.name;
        EXPECT_EQ(view.heading, c.heading) << c.name;
        EXPECT_EQ(view.line, c.line) << c.name;
        EXPECT_EQ(view.action, c.action) << c.name;
        EXPECT_EQ(view.canJoin, c.canJoin) << c.name;
        EXPECT_EQ(view.actionAccent, c.canJoin) << c.name << ": only the join action is in the accent colour";
        EXPECT_EQ(view.accessibleLabel, QStringLiteral("В группе идёт звонок. ") + c.line) << c.name;
        EXPECT_LE(view.avatarIds.size(), 3) << c.name;
    }

    // The avatars take the same first three people as the line, but with the full contact name:
    // "Анна Петрова" here against "Анна" in the line.
    const GroupCallBarView five_ = groupCallBarView(callWith(five), kMe, contacts());
    EXPECT_EQ(five_.avatarIds, (QStringList{"anna", "boris", "vera"}));
    EXPECT_EQ(five_.avatarNames, (QStringList{"Анна Петрова", "Борис", "участник"}));
    EXPECT_EQ(five_.icon, QStringLiteral("phone"));
    EXPECT_EQ(groupCallBarView(callWith({"anna"}, 50, CallKind::video), kMe, contacts()).icon, QStringLiteral("video"));

    // The call record and its participant stay in place, so the active flag alone is what hides
    // the bar here.
    GroupCallState over = callWith({"anna"});
    over.active = false;
    EXPECT_FALSE(groupCallBarView(over, kMe, contacts()).shown) << "no call running: the bar takes no space";
    EXPECT_FALSE(groupCallBarView(std::nullopt, kMe, contacts()).shown) << "no state yet";

    AppStrings::setCurrent(AppStrings::english());
    const GroupCallBarView english = groupCallBarView(callWith(five), kMe, contacts());
    EXPECT_EQ(english.line, QStringLiteral("Анна, Борис, participant and 2 more"));
    EXPECT_EQ(english.heading, QStringLiteral("Call in progress · 5 of 50"));
    EXPECT_EQ(english.action, QStringLiteral("Join"));
    EXPECT_EQ(groupCallBarView(callWith({"anna", "boris"}, 2), kMe, contacts()).action, QStringLiteral("Full"));
    EXPECT_EQ(groupCallBarView(callWith({kMe}), kMe, contacts()).action, QStringLiteral("You're in the call"));
    EXPECT_EQ(groupCallBarView(callWith({}), kMe, contacts()).line, QStringLiteral("Call starting"));
    // A failed EXPECT does not leave the test, so this line is still reached and later tests find
    // Russian again.
    AppStrings::setCurrent(AppStrings::russian());

    // Goes through the parser because callWith always fills the limit in. The reply has no call
    // record and no microphone flags either, and still gives a bar that can be joined, as 2 is
    // below 50.
    const GroupCallState noLimit =
        parseGroupCallState(Json::parse(R"({"active":true,"participants":[{"user_id":"anna"},{"user_id":"boris"}]})"));
    const GroupCallBarView defaults = groupCallBarView(noLimit, kMe, contacts());
    EXPECT_EQ(defaults.heading, QStringLiteral("Идёт звонок · 2 из 50")) << "a reply without a limit counts 50";
    EXPECT_TRUE(defaults.canJoin);
}

TEST(ParticipantsSheetText, OnlyAModeratorSeesTheMenusOfOthers) {
    AppStrings::setCurrent(AppStrings::russian());
    GroupCallState state = callWith({kMe, "anna", "zoe"}, 8);
    ParticipantsSheetView plain = participantsSheetView(state, kMe, contacts());
    EXPECT_EQ(plain.heading, QStringLiteral("В звонке: 3 из 8"));
    EXPECT_FALSE(plain.moderator);
    // The rows are read by index below, so a wrong count has to end the test here. They keep the
    // participants' order: me, anna, zoe.
    ASSERT_EQ(plain.rows.size(), 3u);
    for (const ParticipantRow& row : plain.rows) EXPECT_FALSE(row.menu) << row.userId.toStdString();
    EXPECT_EQ(plain.rows[0].name, QStringLiteral("Вы"));
    EXPECT_EQ(plain.rows[1].name, QStringLiteral("Анна Петрова"));
    EXPECT_EQ(plain.rows[1].microphone, QStringLiteral("микрофон включён"));
    EXPECT_EQ(plain.rows[2].name, QStringLiteral("Участник")) << "no such contact";
    EXPECT_EQ(plain.rows[2].microphone, QStringLiteral("без звука"));

    // The same state is changed in place, so what differs from the first view comes from these two
    // fields: canModerate gives the others their menus, the policy "admins" sets onlyAdmins.
    state.canModerate = true;
    state.startPolicy = QStringLiteral("admins");
    const ParticipantsSheetView moderator = participantsSheetView(state, kMe, contacts());
    EXPECT_TRUE(moderator.moderator);
    EXPECT_TRUE(moderator.onlyAdmins);
    EXPECT_FALSE(moderator.rows[0].menu) << "a moderator's own row has no menu";
    EXPECT_TRUE(moderator.rows[1].menu);
    EXPECT_TRUE(moderator.rows[2].menu);

    EXPECT_EQ(participantsSheetView(GroupCallState{}, kMe, {}).heading, QStringLiteral("В звонке: 0 из 50"));
    AppStrings::setCurrent(AppStrings::english());
    EXPECT_EQ(participantsSheetView(GroupCallState{}, kMe, {}).heading, QStringLiteral("In the call: 0 of 50"));
    AppStrings::setCurrent(AppStrings::russian());
}

Json groupReply(std::initializer_list<const char*> ids, int limit = 50) {
    // Starting from an empty array keeps the reply a list when no ids are given; a plain Json
    // would be sent as null.
    Json list = Json::array();
    for (const char* id : ids) list.push_back({{"user_id", id}, {"mic", true}});
    return {{"active", true}, {"participants", list}, {"limit", limit}};
}

// The controller is built from the backend and the clock, so both are declared before it: members
// are made in this order and destroyed in reverse. The listeners append to seen, which keeps the
// whole history of states.
class GroupCallPolling : public ::testing::Test {
protected:
    int fetches() { return int(backend.http().requestsTo("/calls/v1/groups/g1/call").size()); }

    test::TestBackend backend;
    test::FakeTime time;
    test::BackendController calls{backend, time};
    std::vector<AsyncValue<GroupCallState>> seen;
};

TEST_F(GroupCallPolling, FetchesAtOnceThenEveryTenSecondsAndStopsWhenNobodyWatches) {
    backend.http().route("GET", "/calls/v1/groups/g1/call", TestResponse::json(200, groupReply({"anna"})));
    ProviderContainer container(
        {callControllerProvider.overrideWithValue(calls.controller), timersProvider.overrideWithValue(&time)});
    // The last argument asks for the current value at once, so seen has its first entry before the
    // event loop has run, and front() and back() can be used below.
    ProviderSubscription watch = container.listen(
        groupCallStateProvider(QStringLiteral("g1")),
        [this](const auto&, const AsyncValue<GroupCallState>& value) { seen.push_back(value); }, true);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.front().isLoading()) << "no state until the first answer";
    // The timers are fake but the request is a real one, so its answer is waited for by running
    // the event loop, not by moving the clock.
    ASSERT_TRUE(spinUntil([&] { return seen.back().valueOrNull() != nullptr; }));
    EXPECT_EQ(fetches(), 1) << "the first fetch starts at once";
    EXPECT_EQ(seen.back().valueOrNull()->participants.size(), 1u);
    EXPECT_EQ(time.nextDueIn(), GroupCallPoller::kPeriodMs);

    backend.http().route("GET", "/calls/v1/groups/g1/call", TestResponse::json(200, groupReply({"anna", "boris"})));
    // The edge of the period: with 10 s, nothing new is sent at 9 999 ms, and the second fetch
    // goes out at 10 000 ms.
    time.advance(GroupCallPoller::kPeriodMs - 1);
    EXPECT_EQ(fetches(), 1);
    time.advance(1);
    ASSERT_TRUE(
        spinUntil([&] { return seen.back().valueOrNull() && seen.back().valueOrNull()->participants.size() == 2; }));
    EXPECT_EQ(fetches(), 2);

    // Closing the one subscription lets the poll go. That may happen on a later turn of the event
    // loop, hence the wait for the timers.
    watch.close();
    ASSERT_TRUE(spinUntil([&] { return time.pendingTimers() == 0; })) << "with nobody watching no next fetch is due";
    // Three periods would bring more fetches if the poll still lived. Events are drained before
    // the count, so that a request just started would show up.
    time.advance(3 * GroupCallPoller::kPeriodMs);
    test::drainEvents();
    EXPECT_EQ(fetches(), 2);
}

TEST_F(GroupCallPolling, AFailedFetchShowsNothingAndThePollGoesOn) {
    backend.http().route("GET", "/calls/v1/groups/g1/call", TestResponse::json(200, groupReply({"anna"})));
    ProviderContainer container(
        {callControllerProvider.overrideWithValue(calls.controller), timersProvider.overrideWithValue(&time)});
    ProviderSubscription watch = container.listen(
        groupCallStateProvider(QStringLiteral("g1")),
        [this](const auto&, const AsyncValue<GroupCallState>& value) { seen.push_back(value); }, true);
    ASSERT_TRUE(spinUntil([&] { return seen.back().valueOrNull() != nullptr; }));
    // The number of states so far. It must not grow during the failures, which rules out an error,
    // a loading state and a repeat of the old value.
    const std::size_t states = seen.size();

    // One failure of the server and one of the content: a 200 whose active is the word "yes" and
    // not a boolean. After either, the last good state stays and the next poll is a full period
    // away.
    for (const TestResponse& failure :
         {TestResponse::json(500, Json{{"error", "down"}}), TestResponse::json(200, Json{{"active", "yes"}})}) {
        backend.http().route("GET", "/calls/v1/groups/g1/call", failure);
        const int before = fetches();
        time.advance(GroupCallPoller::kPeriodMs);
        // Only the next poll is due: the request's own time-out timer is gone, so its answer was read.
        ASSERT_TRUE(spinUntil([&] {
            return fetches() == before + 1 && time.pendingTimers() == 1 &&
                   time.nextDueIn() == GroupCallPoller::kPeriodMs;
        }));
        EXPECT_EQ(seen.size(), states) << "a failure changes nothing";
        EXPECT_EQ(seen.back().valueOrNull()->participants.size(), 1u);
    }
    // The call is still active but its list is empty, so a good answer after two failures shows as
    // one participant turning into none.
    backend.http().route("GET", "/calls/v1/groups/g1/call", TestResponse::json(200, groupReply({})));
    time.advance(GroupCallPoller::kPeriodMs);
    ASSERT_TRUE(spinUntil([&] { return seen.back().valueOrNull()->participants.empty(); }));
}

// With a null controller there is nobody to ask, so the value is there on the first read, with no
// loading state and no turn of the event loop.
TEST_F(GroupCallPolling, WithoutAControllerTheEmptyStateComesOnceAndNothingIsFetched) {
    ProviderContainer container({callControllerProvider.overrideWithValue(std::shared_ptr<CallController>()),
                                 timersProvider.overrideWithValue(&time)});
    const AsyncValue<GroupCallState> value = container.read(groupCallStateProvider(QStringLiteral("g1")));
    ASSERT_TRUE(value.valueOrNull());
    EXPECT_EQ(*value.valueOrNull(), GroupCallState{});
    EXPECT_EQ(time.pendingTimers(), 0);
    test::drainEvents();
    EXPECT_TRUE(backend.http().requests().isEmpty());
}

class GroupCallBarQml : public test::CallsQml {
protected:
    // The order matters. The route is set first, as the bar starts polling once it exists, and the
    // scope is attached to the root context before the QML is made, so that the bar finds the
    // overridden providers. The recording navigator notes a click as a path and opens no screen.
    void open(const Json& reply) {
        backend.http().route("GET", "/calls/v1/groups/g1/call", TestResponse::json(200, reply));
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            settings.override(), callControllerProvider.overrideWithValue(calls.controller),
            timersProvider.overrideWithValue(&time), navigatorProvider.overrideWithValue(navigator),
            chats::chatContactsProvider.overrideWith([](Ref&, data::StreamSink<std::vector<chats::Contact>> sink) {
                sink.data(contacts());
                return std::shared_ptr<void>();
            }),
            account::selfSummaryProvider.overrideWithValue(account::SelfSummary{{}, kMe, QStringLiteral("Я"), {}})});
        scope->attachTo(qml().rootContext());
        ASSERT_TRUE(
            create("import QtQuick\nimport Orvel.Calls\n"
                   "Column { width: 420\n Item { objectName: \"above\"; width: 420; height: 10 }\n"
                   " GroupCallBar { width: 420; groupId: \"g1\"; groupTitle: \"Дача\" }\n"
                   " Item { objectName: \"below\"; width: 420; height: 10 } }\n"));
        ASSERT_TRUE(show({420, 300}));
    }
    // Finds the item whether or not it is visible, because the model is also asked after the bar
    // has hidden. Null until the item exists.
    GroupCallBarModel* bar() {
        QQuickItem* item = this->item("group-call-bar");
        return item ? item->property("model").value<GroupCallBarModel*>() : nullptr;
    }
    // A hidden or missing item gives a marker unlike the expected texts, so the comparison fails
    // readably instead of following a null pointer.
    QString text(const char* name) {
        QQuickItem* i = visible(name);
        return i ? i->property("text").toString() : QStringLiteral("<hidden>");
    }

    test::SettingsKit settings;
    test::TestBackend backend;
    test::FakeTime time;
    test::BackendController calls{backend, time};
    std::shared_ptr<test::RecordingNavigator> navigator =
        std::make_shared<test::RecordingNavigator>(QStringLiteral("/chat/g1"));
};

TEST_F(GroupCallBarQml, AClickOnTheBarJoinsACallWithRoom) {
    open(groupReply({"anna", "boris", "vera", "gleb", "dina"}));
    ASSERT_TRUE(spinUntil([&] { return bar() && bar()->shown(); }));
    settle();
    EXPECT_EQ(text("group-call-heading"), QStringLiteral("Идёт звонок · 5 из 50"));
    EXPECT_EQ(text("group-call-line"), QStringLiteral("Анна, Борис, участник и ещё 2"));
    EXPECT_EQ(text("group-call-join"), QStringLiteral("Войти"));
    // The item above ends at 10, so the bar is 60 high: 10 + 60 = 70.
    EXPECT_EQ(sceneRect(item("below")).top(), 70) << "the bar stands between the two";
    click(visible("group-call-bar"));
    ASSERT_EQ(navigator->pushed.size(), 1);
    // The title is percent-encoded UTF-8, two bytes for each Cyrillic letter: Д is D0 94, а is D0
    // B0, ч is D1 87.
    EXPECT_EQ(navigator->pushed[0], QStringLiteral("/call/g1?chat=g1&m=&title=%D0%94%D0%B0%D1%87%D0%B0"));
}

TEST_F(GroupCallBarQml, AFullCallTakesNoClickAndAnEndedOneTakesNoSpace) {
    open(groupReply({"anna", "boris"}, 2));
    ASSERT_TRUE(spinUntil([&] { return bar() && bar()->shown(); }));
    settle();
    EXPECT_EQ(text("group-call-join"), QStringLiteral("Мест нет"));
    click(visible("group-call-bar"));
    EXPECT_TRUE(navigator->pushed.isEmpty());

    // The bar learns of the end from its next poll, so the clock has to pass one period.
    backend.http().route("GET", "/calls/v1/groups/g1/call", TestResponse::json(200, Json{{"active", false}}));
    time.advance(GroupCallPoller::kPeriodMs);
    ASSERT_TRUE(spinUntil([&] { return !bar()->shown(); }));
    settle();
    EXPECT_FALSE(visible("group-call-bar"));
    EXPECT_EQ(sceneRect(item("below")).top(), 10);
}

}  // namespace
}  // namespace orvel::calls
