// The participants sheet of an open group room in a real window: opened by the call screen's button,
// filled from the calls service of the TLS test backend, and its moderation choices sent there.

#include <gtest/gtest.h>

#include <QTest>

#include "calls/BackendController.h"
#include "calls/CallsQml.h"
#include "calls/ControllerRig.h"
#include "calls/controller/CallProviders.h"
#include "calls/screen/CallScreenModel.h"
#include "chats/conversation/ChatContacts.h"
#include "core/providers/AppProviders.h"
#include "design/motion/PageStack.h"
#include "support/QtPrinters.h"
#include "support/SettingsKit.h"
#include "support/TestBackend.h"

namespace orvel::calls {
namespace {

using Json = nlohmann::ordered_json;
using test::spinUntil;
using test::TestResponse;

// Plays a user in an open group room: shows the call screen in a real window, opens the
// participants sheet, taps its choices, and reads both the screen and the requests that reached
// the backend. The fixture's constructor serves the join and the moderation paths. The list that
// fills the sheet is served separately, so its route is set before the sheet opens, and the sheet
// opens after the call is active. A choice closes the sheet and leaves a notice, so the sheet is
// opened again for the next one.
const QString kSelf = QStringLiteral("me");

class ParticipantsSheetQml : public test::CallsQml {
protected:
    ParticipantsSheetQml() {
        // The join is answered with this record, so the call is c1 and the moderation paths below
        // carry that id. The mode "drop_in" makes it an open room, where the red button says
        // "Выйти" and the participants button is there.
        Json record = test::callJson(QStringLiteral("c1"), QStringLiteral("g1"), QStringLiteral("anna"),
                                     {QStringLiteral("anna"), kSelf, QStringLiteral("boris")});
        record["mode"] = "drop_in";
        backend.http().route("POST", "/calls/v1/calls", TestResponse::json(200, test::ticketJson(record, kSelf)));
        // The empty object is enough for success. A test that wants a refusal replaces the route
        // later, before it taps.
        for (const char* action : {"/calls/v1/calls/c1/mute", "/calls/v1/calls/c1/remove", "/calls/v1/calls/c1/end"})
            backend.http().route("POST", action, TestResponse::json(200, Json::object()));
        backend.http().route("PUT", "/calls/v1/groups/g1/policy", TestResponse::json(200, Json::object()));
    }
    // Boris has his microphone off and no contact, so one reply covers both microphone texts and
    // the fallback name. The policy "all" leaves the switch for admins unchecked.
    void serveGroup(bool moderator) {
        backend.http().route(
            "GET", "/calls/v1/groups/g1/call",
            TestResponse::json(200, Json{{"active", true},
                                         {"limit", 8},
                                         {"can_moderate", moderator},
                                         {"policy", {{"start", "all"}}},
                                         {"participants", Json::array({Json{{"user_id", "me"}, {"mic", true}},
                                                                       Json{{"user_id", "anna"}, {"mic", true}},
                                                                       Json{{"user_id", "boris"}, {"mic", false}}})}}));
    }
    // The screen of a group call opened from the bar, joined to the open room.
    void open(QSize size = {420, 900}) {
        // The clock and the timers both come from the same fake time, so advancing it moves what
        // the screen reads as now and what falls due together.
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            settings.override(), callControllerProvider.overrideWithValue(controller),
            timersProvider.overrideWithValue(&time),
            clockProvider.overrideWithValue(std::function<QDateTime()>([this] { return time.now(); })),
            chats::chatContactsProvider.overrideWith([](Ref&, data::StreamSink<std::vector<chats::Contact>> sink) {
                sink.data({chats::Contact{QStringLiteral("anna"), QStringLiteral("Анна"), {}, {}, false, false}});
                return std::shared_ptr<void>();
            })});
        scope->attachTo(qml().rootContext());
        const QVariantMap arguments{{QStringLiteral("peer"), QStringLiteral("g1")},
                                    {QStringLiteral("chat"), QStringLiteral("g1")},
                                    {QStringLiteral("members"), QStringList()},
                                    {QStringLiteral("title"), QStringLiteral("Дача")}};
        ASSERT_TRUE(create(
            "import QtQuick\nimport Orvel.Design\nimport Orvel.Calls\n"
            "PageStackView { property var callArguments\n"
            " initialPage: Component { CallScreen { objectName: \"screen\"; screenArguments: callArguments } } }\n",
            {{QStringLiteral("callArguments"), arguments}}));
        ASSERT_TRUE(show(size));
        // The moderation requests need a running call, so nothing is tapped before the join has
        // gone through.
        ASSERT_TRUE(spinUntil([&] { return controller->state() == CallState::active; }));
        settle();
    }
    // The menus stand over the whole window, outside the page stack.
    void tap(const QString& name) {
        QQuickItem* i = findIn(window->contentItem(), name, true);
        // This ASSERT leaves the helper but not the test, so the name is printed to show which tap
        // found nothing.
        ASSERT_TRUE(i) << name.toStdString();
        click(i);
        settle();
    }
    // Looked up afresh on each call, so no pointer is kept to a sheet that has since closed. Null
    // means that it is gone.
    QQuickItem* sheet() { return findIn(window->contentItem(), QStringLiteral("participantsSheet"), true); }
    // Opens the sheet and waits until it is on screen.
    void openSheet() {
        tap(QStringLiteral("call-people"));
        ASSERT_TRUE(spinUntil([&] { return sheet() != nullptr; }));
        // The sheet slides in: wait until it stands still.
        std::optional<QPointF> last;
        // Counts rounds in which the sheet has not moved; three in a row end the wait. Heights of
        // 700, 640, 600, 600, 600, 600 give 0, 0, 0, 1, 2, 3. A tap during the slide could miss
        // its target. The slide runs in real time, hence the real wait of 16 ms a round and no
        // step of the fake clock.
        int still = 0;
        ASSERT_TRUE(spinUntil([&] {
            QTest::qWait(16);
            if (!sheet()) return false;
            const QPointF now = sheet()->mapToScene(QPointF());
            still = last && *last == now ? still + 1 : 0;
            last = now;
            return still >= 3;
        }));
        settle();
    }
    // The sheet has gone and the screen shows `notice`.
    bool closedWithNotice(const QString& notice) {
        // Both conditions have to hold in the same round, so a notice shown while the sheet is
        // still closing does not count yet.
        return spinUntil([&] {
            settle();
            QQuickItem* n = visible("call-notice");
            return !sheet() && n && n->property("text").toString() == notice;
        });
    }
    // Collects the texts a user would read in a row, depth first in the order of the child items.
    // An invisible child is skipped with everything under it. A child with an object name gives no
    // text itself, though its children are still searched. A missing row gives an empty list, so
    // the comparison fails without a crash.
    QStringList rowTexts(const char* row) {
        QStringList out;
        QQuickItem* r = findIn(window->contentItem(), QString::fromLatin1(row), true);
        if (!r) return out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            for (QQuickItem* child : i->childItems()) {
                if (!child->isVisible()) continue;
                const QString text = child->property("text").toString();
                if (!text.isEmpty() && child->objectName().isEmpty()) out << text;
                walk(child);
            }
        };
        walk(r);
        return out;
    }
    QList<test::RecordedRequest> requestsTo(const char* path) { return backend.http().requestsTo(path); }

    test::SettingsKit settings;
    test::TestBackend backend;
    test::FakeTime time;
    test::BackendController calls{backend, time};
    std::shared_ptr<CallController> controller = calls.controller;
};

TEST_F(ParticipantsSheetQml, AnOpenRoomShowsItsPeopleAndANonModeratorNoChoices) {
    serveGroup(false);
    // Narrower than the default 420, so that the speaker button has no room and is left out.
    open({400, 900});
    EXPECT_EQ(visible("hang-up")->property("label").toString(), QStringLiteral("Выйти"));
    EXPECT_FALSE(visible("vol")) << "no speaker button in a narrow window of an open room";
    EXPECT_EQ(visible("call-people")->property("label").toString(), QStringLiteral("Участники"));
    openSheet();
    EXPECT_EQ(visible("participants-heading")->property("text").toString(), QStringLiteral("В звонке: 3 из 8"));
    EXPECT_EQ(rowTexts("person-me"), (QStringList{QStringLiteral("Вы"), QStringLiteral("микрофон включён")}));
    EXPECT_EQ(rowTexts("person-anna"), (QStringList{QStringLiteral("Анна"), QStringLiteral("микрофон включён")}));
    EXPECT_EQ(rowTexts("person-boris"), (QStringList{QStringLiteral("Участник"), QStringLiteral("без звука")}));
    for (const char* hidden : {"moderate-anna", "moderate-boris", "end-for-all", "only-admins-start"})
        EXPECT_FALSE(visible(hidden)) << hidden;
}

TEST_F(ParticipantsSheetQml, AModeratorMutesRemovesAndSetsThePolicyEachAfterTheSheetCloses) {
    serveGroup(true);
    open();
    openSheet();
    EXPECT_FALSE(visible("moderate-me")) << "no menu on my own row";
    ASSERT_TRUE(visible("moderate-anna"));

    tap(QStringLiteral("moderate-anna"));
    tap(QStringLiteral("menu-mute"));
    // The request is read only after this wait, since the sheet closes and the notice appears once
    // the choice has been answered.
    ASSERT_TRUE(closedWithNotice(QStringLiteral("Микрофон выключен")));
    ASSERT_EQ(requestsTo("/calls/v1/calls/c1/mute").size(), 1);
    EXPECT_EQ(requestsTo("/calls/v1/calls/c1/mute")[0].json(), Json({{"user_id", "anna"}}));

    openSheet();
    tap(QStringLiteral("moderate-boris"));
    tap(QStringLiteral("menu-remove"));
    ASSERT_TRUE(closedWithNotice(QStringLiteral("Удалён из звонка")));
    ASSERT_EQ(requestsTo("/calls/v1/calls/c1/remove").size(), 1);
    EXPECT_EQ(requestsTo("/calls/v1/calls/c1/remove")[0].json(), Json({{"user_id", "boris"}}));

    openSheet();
    // The served policy is "all", so the switch starts unchecked and one tap asks for "admins".
    EXPECT_FALSE(visible("only-admins-start")->property("checked").toBool());
    tap(QStringLiteral("only-admins-start"));
    ASSERT_TRUE(closedWithNotice(QStringLiteral("Сохранено")));
    ASSERT_EQ(requestsTo("/calls/v1/groups/g1/policy").size(), 1);
    EXPECT_EQ(requestsTo("/calls/v1/groups/g1/policy")[0].json(), Json({{"start", "admins"}}));

    // The notice is timed by the fake clock, so it has stayed up during the real waits above and
    // goes when its full time is advanced.
    time.advance(CallScreenModel::kNoticeMs);
    settle();
    EXPECT_FALSE(visible("call-notice")) << "the notice stays 4 s";
}

TEST_F(ParticipantsSheetQml, AFailedChoiceSaysSoAndEndingForEveryoneEndsTheCall) {
    serveGroup(true);
    open();
    // The route is replaced after the call is up but before the tap, which is when the request is
    // sent. A refusal closes the sheet just as a success does; the notice is what differs.
    backend.http().route("POST", "/calls/v1/calls/c1/mute", TestResponse::json(403, Json{{"error", "forbidden"}}));
    openSheet();
    tap(QStringLiteral("moderate-anna"));
    tap(QStringLiteral("menu-mute"));
    ASSERT_TRUE(closedWithNotice(QStringLiteral("Не получилось — нет прав или связи")));

    openSheet();
    tap(QStringLiteral("end-for-all"));
    ASSERT_TRUE(closedWithNotice(QStringLiteral("Звонок завершён для всех")));
    EXPECT_EQ(requestsTo("/calls/v1/calls/c1/end").size(), 1);
    EXPECT_EQ(controller->state(), CallState::ended);
}

TEST_F(ParticipantsSheetQml, AGroupThatCannotBeLoadedStillOpensAnEmptySheet) {
    // The join is a separate POST that still succeeds, so the call becomes active while the list
    // fails. The sheet then shows a default state: nobody, the limit of 50, and no moderator's
    // choices.
    backend.http().route("GET", "/calls/v1/groups/g1/call", TestResponse::json(500, Json{{"error", "down"}}));
    open();
    openSheet();
    EXPECT_EQ(visible("participants-heading")->property("text").toString(), QStringLiteral("В звонке: 0 из 50"));
    EXPECT_FALSE(visible("person-anna"));
    EXPECT_FALSE(visible("end-for-all"));
}

}  // namespace
}  // namespace orvel::calls
