// The call screen in a real window: the answer row while a call rings, the in-call controls, the
// outcome and the close 1.5 s later, the receptionist's typed conversation on the caller's side and
// the offline demonstration, all through clicks and keys on fake time.

#include <gtest/gtest.h>

#include <QTest>

#include "calls/CallsQml.h"
#include "calls/ControllerRig.h"
#include "calls/api/CallsApiException.h"
#include "calls/controller/CallProviders.h"
#include "calls/screen/CallScreenModel.h"
#include "calls/screen/CallScreenRules.h"
#include "calls/secretary/LiveSecretaryService.h"
#include "calls/secretary/SecretaryProviders.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "core/text/AppStrings.h"
#include "design/DesignQmlTypes.h"
#include "support/NoteCardLook.h"
#include "support/QmlHarness.h"
#include "support/QtPrinters.h"
#include "support/QuickFinders.h"
#include "support/SettingsKit.h"

namespace orvel::calls {
namespace {

using test::CallJson;
using test::ControllerRig;
using test::ScriptedHttp;

// The default chat of route(), and also the chat in the decline signal, so the signal names the
// same conversation as the call on screen.
const QString kScreenDirect = QStringLiteral("dm:alice:bob");

// Fixture that mounts CallScreen over a controller chosen by the test. The order is to prepare the
// rig, call open(), then act through tap(), typeText() and advance(), and read results with
// text(), label() and model().
class CallScreenQml : public test::CallsQml {
protected:
    // The screen takes both its timers and its clock from the caller's FakeTime, held by address,
    // so that object must stay alive while the screen runs. A failed ASSERT in here leaves open()
    // but not the test that called it.
    void open(const QVariantMap& arguments, std::shared_ptr<CallController> controller, test::FakeTime& time,
              QSize size = {420, 860}) {
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            settings.override(), callControllerProvider.overrideWithValue(std::move(controller)),
            timersProvider.overrideWithValue(&time),
            clockProvider.overrideWithValue(std::function<QDateTime()>([&time] { return time.now(); })),
            secretaryTranscriptProvider.overrideWithValue(transcript)});
        // The scope goes onto the root context before create(), because the screen is built inside
        // that call and needs the overrides by then.
        scope->attachTo(qml().rootContext());
        ASSERT_TRUE(create("import QtQuick\nimport Orvel.Calls\nCallScreen {}\n",
                           {{QStringLiteral("screenArguments"), arguments}}));
        ASSERT_TRUE(show(size));
        settle();
    }
    // Read from the root property on demand. The result is null if the property does not hold a
    // CallScreenModel.
    CallScreenModel* model() { return root->property("model").value<CallScreenModel*>(); }
    // Gives "<hidden>" when visible() finds nothing, so a comparison fails with a readable value
    // instead of dereferencing null.
    QString text(const char* name) {
        QQuickItem* i = visible(name);
        return i ? i->property("text").toString() : QStringLiteral("<hidden>");
    }
    // Same fallback as text(), but for items such as buttons, whose caption is in the "label"
    // property.
    QString label(const char* key) {
        QQuickItem* i = visible(key);
        return i ? i->property("label").toString() : QStringLiteral("<hidden>");
    }
    // Settles the controller first and the window second, so that bindings are read after the work
    // started by the click has changed the call state. As in open(), a failed ASSERT ends this
    // helper and the test carries on.
    void tap(const char* name) {
        QQuickItem* i = visible(name);
        ASSERT_TRUE(i) << name;
        click(i);
        ControllerRig::settle();
        settle();
    }
    // Key presses that carry each character's text, as a keyboard layout gives them.
    void typeText(const QString& text) {
        // The key code is Key_unknown, so the character reaches the field through the event's text
        // alone. The events go to the window, so the target field must already have focus.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Moves the fake clock first, then lets the controller and the window react, in the same order
    // as tap().
    void advance(test::FakeTime& time, qint64 ms) {
        time.advance(ms);
        ControllerRig::settle();
        settle();
    }

    test::SettingsKit settings;
    // Separate from the FakeTime given to open(), so advancing the call does not move the
    // transcript's clock. It is declared before transcript, whose initializer takes its address.
    test::FakeTime replyTime;
    // Shared between the screen, through the provider override in open(), and a receptionist
    // service that a test builds on it. That sharing is how typed lines and replies meet in one
    // conversation.
    std::shared_ptr<SecretaryTranscript> transcript = std::make_shared<SecretaryTranscript>(&replyTime);
};

// Builds the screen's arguments. With no chat the key stays in the map but holds an invalid
// QVariant, which is different from removing the key.
QVariantMap route(bool incoming, bool video, std::optional<QString> chat = kScreenDirect) {
    return {{QStringLiteral("peer"), QStringLiteral("bob")},
            {QStringLiteral("chat"), chat ? QVariant(*chat) : QVariant()},
            {QStringLiteral("video"), video},
            {QStringLiteral("incoming"), incoming},
            {QStringLiteral("title"), QStringLiteral("Боб")}};
}

TEST_F(CallScreenQml, ARingingVideoCallIsAnsweredTimedMutedAndHungUp) {
    ControllerRig rig;
    // The call must ring before open(), so that the screen finds an incoming call to answer when
    // it is built.
    rig.ringFromBob("video");
    ASSERT_EQ(rig.controller->state(), CallState::ringing);
    open(route(true, true), rig.controller, rig.time);

    EXPECT_EQ(text("call-header"), QStringLiteral("ORVEL · ВХОДЯЩИЙ ВИДЕОЗВОНОК"));
    EXPECT_EQ(label("decline"), QStringLiteral("Отклонить"));
    EXPECT_EQ(label("to-secretary"), QStringLiteral("Орвел"));
    ASSERT_TRUE(visible("accept"));
    // The accept button shows the video icon because this call was offered as video.
    EXPECT_EQ(visible("accept")->property("icon").toString(), QStringLiteral("video"));
    EXPECT_FALSE(visible("hang-up")) << "the in-call row waits for the answer";

    tap("accept");
    ASSERT_EQ(rig.controller->state(), CallState::active);
    EXPECT_TRUE(model()->videoLayout());
    EXPECT_FALSE(visible("accept"));
    EXPECT_EQ(text("call-status"), QStringLiteral("00:00"));
    // 65,000 ms is one minute and five seconds, hence 01:05. The count starts from the answer,
    // where the status read 00:00.
    advance(rig.time, 65'000);
    EXPECT_EQ(text("call-status"), QStringLiteral("01:05"));

    EXPECT_EQ(label("mic"), QStringLiteral("Микрофон"));
    tap("mic");
    EXPECT_EQ(label("mic"), QStringLiteral("Без звука"));
    EXPECT_FALSE(rig.controller->microphoneOn());
    tap("video");
    EXPECT_FALSE(rig.controller->cameraOn());
    EXPECT_EQ(label("hang-up"), QStringLiteral("Завершить"));
    tap("hang-up");
    EXPECT_EQ(rig.controller->state(), CallState::ended);
    EXPECT_EQ(rig.controller->endReason(), CallEndReason::hangUp);
    // Hanging up closes the screen with no time advanced, unlike a decline by the other side,
    // which leaves its outcome on show for kCloseDelayMs.
    EXPECT_TRUE(model()->closed());
}

TEST_F(CallScreenQml, AnOutgoingCallShowsTheDeclineAndClosesOneAndAHalfSecondsLater) {
    ControllerRig rig;
    // The answer to the create request must be in place before open(), since the screen places an
    // outgoing call by itself as it starts.
    rig.serveCreate(QStringLiteral("c1"));
    open(route(false, false), rig.controller, rig.time);
    ControllerRig::settle();
    settle();
    ASSERT_EQ(rig.controller->state(), CallState::ringing) << "the screen placed the call";
    EXPECT_EQ(text("call-header"), QStringLiteral("ORVEL · ЗВОНОК"));
    EXPECT_EQ(text("call-status"), QStringLiteral("Вызываю…"));
    EXPECT_TRUE(visible("hang-up"));

    // The signal carries the id "c1" that serveCreate() handed out, and bob as its sender, so it
    // matches the call that is ringing.
    test::awaitTask(rig.controller->handleCallSignal(
        CallSignal{QStringLiteral("decline"), QStringLiteral("c1"), kScreenDirect, std::nullopt},
        QStringLiteral("bob")));
    settle();
    ASSERT_EQ(rig.controller->state(), CallState::ended);
    EXPECT_EQ(text("call-status"), QStringLiteral("Отклонил(а) звонок"));
    // Checks both sides of the limit: one millisecond short of the delay the screen is still open,
    // and the next millisecond closes it.
    advance(rig.time, CallScreenModel::kCloseDelayMs - 1);
    EXPECT_FALSE(model()->closed());
    advance(rig.time, 1);
    EXPECT_TRUE(model()->closed());
}

TEST_F(CallScreenQml, TheCallerTypesTheAnswersToTheReceptionist) {
    LiveSecretaryService::Deps deps;
    // This has to be the fixture's transcript, the one the screen shows. With another object the
    // typed answers and the replies would land in different conversations.
    deps.transcript = transcript;
    deps.myUserId = QStringLiteral("alice");
    deps.myName = [] { return QStringLiteral("Алиса"); };
    QList<SecretaryCard> cards;
    // The card is taken by value, so the coroutine frame owns it. The list is captured by
    // reference and is declared before the service that fills it.
    deps.sendCard = [&cards](SecretaryCard card) -> QCoro::Task<> {
        cards << card;
        co_return;
    };
    std::shared_ptr<LiveSecretaryService> receptionist = LiveSecretaryService::create(std::move(deps));
    ControllerRig rig(QStringLiteral("alice"), true, receptionist);
    // The served modes contain "dnd", and the call reaches the secretary state below without any
    // time being advanced, even though after_sec is 20.
    rig.serveCreate(QStringLiteral("c1"), CallJson::parse(R"({"modes":["dnd"],"after_sec":20})"));
    open(route(false, false), rig.controller, rig.time);
    ControllerRig::settle();
    settle();
    ASSERT_EQ(rig.controller->state(), CallState::secretary);
    EXPECT_EQ(text("call-status"), QStringLiteral("Отвечает Орвел — ИИ-секретарь"));
    ASSERT_TRUE(visible("secretary-lines"));
    ASSERT_TRUE(visible("secretary-input"));

    // The click gives the field keyboard focus, which typeText() and the Return key depend on.
    click(visible("secretary-input"));
    // The spaces at both ends are deliberate: the transcript line checked below must come out
    // trimmed.
    typeText(QStringLiteral("  Насчёт ремонта "));
    QTest::keyClick(window.get(), Qt::Key_Return);
    ControllerRig::settle();
    settle();
    // Guards the index used next and expects at least three lines: one before the caller's answer,
    // the answer itself at index 1, and a reply.
    ASSERT_GE(transcript->lines().size(), 3u);
    EXPECT_EQ(transcript->lines()[1], (SecretaryLine{false, QStringLiteral("Насчёт ремонта")}));
    EXPECT_EQ(visible("secretary-input")->property("text").toString(), QString()) << "the field is cleared";
    EXPECT_TRUE(test::showsVisibleText(root, QStringLiteral("Орвел (ИИ): Понятно. Это срочно?")));

    click(visible("secretary-input"));
    typeText(QStringLiteral("да"));
    // The second answer goes through the send button, so both ways of sending are covered, Return
    // and the button.
    tap("secretary-send");
    ControllerRig::settle();
    settle();
    ASSERT_EQ(rig.controller->state(), CallState::ended);
    EXPECT_EQ(text("call-status"), QStringLiteral("Орвел передаст ваше сообщение"));
    EXPECT_TRUE(visible("secretary-lines")) << "the conversation stays after the end";
    EXPECT_FALSE(visible("secretary-input"));
    // One conversation yields exactly one card. The topic comes from "Насчёт ремонта" with the
    // leading word dropped and the rest capitalised, giving "Ремонта", and "да" to the question
    // about urgency makes it urgent.
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].topic, QStringLiteral("Ремонта"));
    EXPECT_EQ(cards[0].urgency, SecretaryUrgency::urgent);
}

TEST_F(CallScreenQml, WithoutAControllerTheDemonstrationAnswersOffline) {
    test::FakeTime time;
    // Strips the call to a peer alone: no chat, no title and, below, a null controller, so
    // whatever the screen shows must come from its offline path.
    QVariantMap arguments = route(true, false, std::nullopt);
    arguments[QStringLiteral("peer")] = QStringLiteral("lena");
    arguments.remove(QStringLiteral("title"));
    open(arguments, nullptr, time);
    EXPECT_EQ(text("call-header"), QStringLiteral("ORVEL · ВХОДЯЩИЙ ЗВОНОК"));
    EXPECT_FALSE(visible("to-secretary")) << "no receptionist without a controller";
    EXPECT_TRUE(visible("before-call"));
    // The helper describes what is wrong with the card's look, so an empty string means that no
    // fault was found.
    EXPECT_EQ(orvel::test::noteCardLookFault(visible("before-call"), QStringLiteral("Перед звонком"), false),
              QString());
    tap("accept");
    EXPECT_EQ(text("call-status"), QStringLiteral("Соединяем… Звук и видео — с сервером Orvel"));
    EXPECT_FALSE(visible("before-call"));
    tap("hang-up");
    EXPECT_TRUE(model()->closed());
}

TEST(CallScreenText, StatusOutcomeAndStartFailureLines) {
    // The expected lines are Russian, and this test does not use the screen fixture, so it selects
    // the language itself.
    AppStrings::setCurrent(AppStrings::russian());
    struct Outcome {
        std::optional<CallEndReason> reason;
        bool outgoing;
        QString text;
    };
    // The secretary reason appears twice because its text depends on who called. A missing reason
    // reads the same as a plain hang-up.
    for (const Outcome& o :
         {Outcome{CallEndReason::declined, true, QStringLiteral("Отклонил(а) звонок")},
          Outcome{CallEndReason::missed, true, QStringLiteral("Не ответил(а)")},
          Outcome{CallEndReason::failed, true, QStringLiteral("Не удалось соединиться")},
          Outcome{CallEndReason::remoteEnded, false, QStringLiteral("Собеседник завершил звонок")},
          Outcome{CallEndReason::removed, false, QStringLiteral("Админ удалил вас из звонка")},
          Outcome{CallEndReason::secretary, true, QStringLiteral("Орвел передаст ваше сообщение")},
          Outcome{CallEndReason::secretary, false, QStringLiteral("Передано Орвел — пришлю, кто и зачем")},
          Outcome{CallEndReason::hangUp, true, QStringLiteral("Звонок завершён")},
          Outcome{std::nullopt, true, QStringLiteral("Звонок завершён")}})
        EXPECT_EQ(callOutcomeText(o.reason, o.outgoing), o.text);

    struct Status {
        CallStatusInput in;
        QString text;
    };
    // Fills the handle, elapsed time and outcome with distinct values in each input, so the
    // resulting line shows which field callStatusLine() picked for that state.
    auto liveIn = [](CallState s, bool incoming, bool group, int members) {
        CallStatusInput in;
        in.live = true;
        in.state = s;
        in.incoming = incoming;
        in.group = group;
        in.memberCount = members;
        in.contactHandle = QStringLiteral("@bob");
        in.elapsed = QStringLiteral("75:03");
        in.outcome = QStringLiteral("итог");
        return in;
    };
    // The live flag is left at its default here, which leads to the demonstration lines instead of
    // those chosen by call state.
    CallStatusInput demoGroup;
    demoGroup.group = true;
    demoGroup.memberCount = 3;
    CallStatusInput demoJoined = demoGroup;
    demoJoined.demoJoined = true;
    // An outgoing group call with 5 members names the count, while a count of 0 falls back to the
    // word for a group. The counts 3 and 5, with 1 further below, cover the three Russian plural
    // forms.
    for (const Status& s :
         {Status{demoGroup, QStringLiteral("3 участника")},
          Status{demoJoined, QStringLiteral("Соединяем… Звук и видео — с сервером Orvel")},
          Status{liveIn(CallState::ringing, true, false, 0), QStringLiteral("@bob")},
          Status{liveIn(CallState::ringing, false, true, 5), QStringLiteral("Зову: 5 участников")},
          Status{liveIn(CallState::ringing, false, true, 0), QStringLiteral("Зову: группа")},
          Status{liveIn(CallState::ringing, false, false, 0), QStringLiteral("Вызываю…")},
          Status{liveIn(CallState::connecting, false, false, 0), QStringLiteral("Соединяем…")},
          Status{liveIn(CallState::reconnecting, false, false, 0), QStringLiteral("Связь пропала — восстанавливаю…")},
          Status{liveIn(CallState::active, false, false, 0), QStringLiteral("75:03")},
          Status{liveIn(CallState::secretary, false, false, 0), QStringLiteral("Отвечает Орвел — ИИ-секретарь")},
          Status{liveIn(CallState::ended, false, false, 0), QStringLiteral("итог")}})
        EXPECT_EQ(callStatusLine(s.in), s.text);

    // 75 * 60 + 3 is 4503 seconds, shown as 75:03, so minutes run past 59 without turning into
    // hours. Part of a second is cut off, so 999 ms is still 00:00.
    EXPECT_EQ(elapsedText((75 * 60 + 3) * 1000), QStringLiteral("75:03"));
    EXPECT_EQ(elapsedText(999), QStringLiteral("00:00"));
    EXPECT_EQ(memberCountText(1), QStringLiteral("1 участник"));

    struct Failure {
        std::exception_ptr error;
        QString text;
    };
    // The two 403 rows give different texts, so the error code decides and not the HTTP status. An
    // unknown code gets the general server refusal, and an exception that is not a
    // CallsApiException gets the shortest line.
    for (const Failure& f : {Failure{std::make_exception_ptr(CallsApiException(403, QStringLiteral("only_admins"))),
                                     QStringLiteral("Начать звонок в этой группе могут только админы")},
                             Failure{std::make_exception_ptr(CallsApiException(409, QStringLiteral("call_full"))),
                                     QStringLiteral("В звонке нет мест")},
                             Failure{std::make_exception_ptr(CallsApiException(403, QStringLiteral("removed"))),
                                     QStringLiteral("Админ удалил вас из этого звонка")},
                             Failure{std::make_exception_ptr(CallsApiException(500, QStringLiteral("oops"))),
                                     QStringLiteral("Сервер звонков отказал. Попробуйте позже.")},
                             Failure{std::make_exception_ptr(CallStateError("already in a call")),
                                     QStringLiteral("Не удалось позвонить.")}})
        EXPECT_EQ(startCallErrorText(f.error), f.text);
}

}  // namespace
}  // namespace orvel::calls
