// What a tap on a detected entity does: links open or are copied, the other kinds offer their own
// action and Copy in a sheet, dates become a calendar file for the system's calendar.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include "ChatListScene.h"
#include "DesktopFilesKit.h"
#include "chats/conversation/FileHandoff.h"
#include "chats/entities/EntityActions.h"
#include "chats/entities/IcsEvent.h"
#include "chats/entities/TextEntityDetector.h"
#include "core/providers/ProviderScope.h"
#include "core/text/AppStrings.h"
#include "support/AwaitTask.h"
#include "support/FakeMotion.h"
#include "support/QtPrinters.h"

namespace orvel::chats {
namespace {

using engine::EncodableValue;
using test::awaitTask;
using test::spinUntil;
using Answer = test::FakeHost::Answer;

// The time carries 42 seconds on purpose: the expected DTSTAMP is 20260314T091500Z, so the stamp
// is cut to the whole minute.
const QDateTime kStamp(QDate(2026, 3, 14), QTime(9, 15, 42), Qt::UTC);

// Returns the first line that begins with `prefix`, without its CR LF, or an empty string when
// there is none. The prefix "DTSTART" fits both "DTSTART:" and "DTSTART;VALUE=DATE:", so one
// lookup serves timed and all-day events; a test that cares about the form compares the whole
// line.
QString lineOf(const QString& ics, const QString& prefix) {
    for (const QString& line : ics.split(QStringLiteral("\r\n")))
        if (line.startsWith(prefix)) return line;
    return {};
}

// Pins the whole file byte for byte, so the order of the lines and the final CR LF count too.
// DTSTART and DTEND carry the local wall-clock time with no "Z", while DTSTAMP is in UTC. An event
// with a time lasts one hour, here 14:30 to 15:30.
TEST(CalendarFile, IsOneEventWithCrLfLines) {
    const QDateTime moment(QDate(2026, 3, 12), QTime(14, 30));
    const QString ics = buildIcsEvent(moment, QStringLiteral("12.03.2026 в 14:30"), kStamp);
    // The UID is worked out from `moment` rather than written down, because `moment` is a local
    // time and its milliseconds since the epoch depend on the time zone of the machine.
    EXPECT_EQ(ics, QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orvel//RU\r\nBEGIN:VEVENT\r\n"
                                  "UID:%1@orvel\r\nDTSTAMP:20260314T091500Z\r\nDTSTART:20260312T143000\r\n"
                                  "DTEND:20260312T153000\r\nSUMMARY:12.03.2026 в 14:30\r\nEND:VEVENT\r\n"
                                  "END:VCALENDAR\r\n")
                       .arg(moment.toMSecsSinceEpoch()));
}

TEST(CalendarFile, TimesAllDayEventsAndSummaries) {
    struct Case {
        QDateTime moment;
        const char* title;
        const char* start;
        const char* end;
        const char* summary;
    };
    // A moment at exactly 00:00 means a date without a time and becomes an all-day event, whose
    // DTEND is the following day because iCalendar excludes the end date; 00:05 is already a timed
    // event. The late rows carry the extra hour over midnight and over the year: 31.12.2026 23:30
    // ends at 00:30 on 01.01.2027. In the summary each comma, semicolon, backslash, CR and LF
    // turns into one space, so ", " leaves two spaces and "a\r\nb" becomes "a  b".
    const Case cases[] = {
        {QDateTime(QDate(2026, 3, 12), QTime(0, 0)), "12.03", "DTSTART;VALUE=DATE:20260312",
         "DTEND;VALUE=DATE:20260313", "SUMMARY:12.03"},
        {QDateTime(QDate(2026, 3, 12), QTime(23, 30)), "12.03 в 23:30", "DTSTART:20260312T233000",
         "DTEND:20260313T003000", "SUMMARY:12.03 в 23:30"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 30)), "31.12 в 23:30", "DTSTART:20261231T233000",
         "DTEND:20270101T003000", "SUMMARY:31.12 в 23:30"},
        {QDateTime(QDate(2026, 12, 31), QTime(0, 0)), "31 декабря", "DTSTART;VALUE=DATE:20261231",
         "DTEND;VALUE=DATE:20270101", "SUMMARY:31 декабря"},
        {QDateTime(QDate(2026, 5, 5), QTime(18, 0)), "5 мая, в 18:00", "DTSTART:20260505T180000",
         "DTEND:20260505T190000", "SUMMARY:5 мая  в 18:00"},
        {QDateTime(QDate(2026, 5, 5), QTime(0, 5)), "a\r\nb;c\\d", "DTSTART:20260505T000500", "DTEND:20260505T010500",
         "SUMMARY:a  b c d"},
    };
    for (const Case& c : cases) {
        const QString ics = buildIcsEvent(c.moment, QString::fromUtf8(c.title), kStamp);
        EXPECT_EQ(lineOf(ics, QStringLiteral("DTSTART")), QString::fromUtf8(c.start)) << c.title;
        EXPECT_EQ(lineOf(ics, QStringLiteral("DTEND")), QString::fromUtf8(c.end)) << c.title;
        EXPECT_EQ(lineOf(ics, QStringLiteral("SUMMARY")), QString::fromUtf8(c.summary)) << c.title;
        EXPECT_EQ(ics.count(QStringLiteral("\r\n")), 11) << "eleven lines, CR LF only";
        // The number of bare LF characters equals the number of CR LF pairs, so no LF stands
        // without its CR. The title with a line break inside proves that a title cannot add a line
        // to the file.
        EXPECT_EQ(ics.count(u'\n'), 11);
    }
}

// In iCalendar the UID identifies an event, so adding the same moment twice has to give the same
// one, whatever the title or the time of export. The moment ends in 123 ms to show that the UID
// keeps the milliseconds; only DTSTAMP follows the later stamp.
TEST(CalendarFile, TheUidDependsOnlyOnTheMoment) {
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1773300000123);
    const QString first = buildIcsEvent(moment, QStringLiteral("a"), kStamp);
    const QString second = buildIcsEvent(moment, QStringLiteral("b"), kStamp.addSecs(3600));
    EXPECT_EQ(lineOf(first, QStringLiteral("UID:")), QStringLiteral("UID:1773300000123@orvel"));
    EXPECT_EQ(lineOf(second, QStringLiteral("UID:")), lineOf(first, QStringLiteral("UID:")));
    EXPECT_NE(lineOf(second, QStringLiteral("DTSTAMP:")), lineOf(first, QStringLiteral("DTSTAMP:")));
}

// The scheme is compared without regard to case, since QUrl lowers it while parsing. "a.ru" and
// the empty string have no scheme at all and are refused like a foreign one, so a bare domain must
// get its "https" before it reaches this check.
TEST(EntityTargets, OnlyFourSchemesMayBeOpened) {
    const std::pair<const char*, bool> cases[] = {
        {"https://a.ru", true},
        {"HTTP://a.ru", true},
        {"mailto:a@b.ru", true},
        {"tel:+79161234567", true},
        {"TEL:+7916", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://a.ru", false},
        {"a.ru", false},
        {"", false},
        {"smb://host/share", false},
    };
    for (const auto& [uri, openable] : cases)
        EXPECT_EQ(isOpenableTarget(QUrl(QString::fromUtf8(uri))), openable) << uri;
}

// Records the sheet it is asked for and answers with a chosen row (or none).
struct FakeEntityScreen : EntityActionScreen {
    // Answers at once, without suspending, so a tap runs to its end with no sheet to operate. The
    // number is an index into `r`: 0 is the entity's own action, 1 is Copy. The arguments are
    // taken by value, so the coroutine owns them.
    QCoro::Task<std::optional<int>> chooseAction(QString t, QVariantList r) override {
        ++sheets;
        title = t;
        rows = r;
        co_return answer;
    }
    void showSnack(const QString& text) override { snacks << text; }
    QStringList labels() const {
        QStringList out;
        for (const QVariant& row : rows) out << row.toMap().value(QStringLiteral("label")).toString();
        return out;
    }

    // Empty by default, which stands for a sheet closed without a choice; a test that wants a row
    // run must set it before the tap.
    std::optional<int> answer;
    int sheets = 0;
    // `title` and `rows` describe the last sheet only, while `sheets` and `snacks` add up over all
    // taps of a test.
    QString title;
    QVariantList rows;
    QStringList snacks;
};

// Runs the entity actions against a recorded host and screen, with no window. GoogleTest builds a
// new fixture for each test, so the screen starts empty, but the clipboard and the current strings
// belong to the whole process and are put back by hand.
class EntityTaps : public ::testing::Test, public test::DesktopFilesKit {
protected:
    // "before" is a marker: a test that still finds it on the clipboard knows that nothing was
    // copied.
    void SetUp() override { QGuiApplication::clipboard()->setText(QStringLiteral("before")); }
    // Done here and not at the end of a test, so the Russian strings come back even when an
    // assertion ends the test early.
    void TearDown() override { AppStrings::setCurrent(AppStrings::russian()); }

    // Detects entities in `text` and expects exactly one. EXPECT is used because ASSERT cannot
    // return from a function with a result; when nothing is found the caller goes on with a
    // default entity instead of reading past an empty list.
    MessageEntity only(const char* text) {
        const std::vector<MessageEntity> found = detectTextEntities(QString::fromUtf8(text), now);
        EXPECT_EQ(found.size(), 1u) << text;
        return found.empty() ? MessageEntity{} : found.front();
    }
    // Waits for the whole action, so the clipboard, the snacks and the host's calls can be checked
    // on the next line. No fraud warning is passed; the test about look-alike links calls
    // `entityActions` itself for that.
    void tap(const MessageEntity& entity) { awaitTask(entityActions(screen, files, entity, time)); }
    QString clipboard() const { return QGuiApplication::clipboard()->text(); }

    // The day from which detection counts: "завтра" is 15 March 2026. It is separate from `time`,
    // which the actions get.
    QDateTime now{QDate(2026, 3, 14), QTime(9, 15)};
    std::shared_ptr<FakeEntityScreen> screen = std::make_shared<FakeEntityScreen>();
};

TEST_F(EntityTaps, ALinkOpensAtOnceWithoutASheet) {
    host.on(QStringLiteral("open"), Answer::of(EncodableValue(true)));
    tap(only("см. ya.ru/путь"));
    const engine::MethodCall* call = onlyCall(QStringLiteral("open"));
    ASSERT_TRUE(call);
    EXPECT_EQ(textArgument(*call, "target"), QStringLiteral("https://ya.ru/%D0%BF%D1%83%D1%82%D1%8C"));
    EXPECT_EQ(screen->sheets, 0);
    EXPECT_TRUE(screen->snacks.isEmpty());
    EXPECT_EQ(clipboard(), QStringLiteral("before"));
}

TEST_F(EntityTaps, ALinkTheHostCannotOpenIsCopied) {
    // "No", an unknown method, an error and an empty reply all count as not opened; only a true
    // answer spares the copy.
    const std::vector<Answer> answers{Answer::of(EncodableValue(false)), Answer::notImplemented(),
                                      Answer::error(QStringLiteral("boom")), Answer::of(EncodableValue())};
    for (const Answer& answer : answers) {
        host.on(QStringLiteral("open"), answer);
        // Reset on each round, or the link copied for the previous answer would satisfy the check
        // for this one.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        tap(only("https://example.com/a?b=1."));
        EXPECT_EQ(clipboard(), QStringLiteral("https://example.com/a?b=1"));
        // `value` gives an empty string when there is no snack yet, so a missing one fails the
        // comparison instead of reading outside the list.
        EXPECT_EQ(screen->snacks.value(screen->snacks.size() - 1), QStringLiteral("Скопировано: Ссылка"));
    }
    EXPECT_EQ(screen->sheets, 0);

    // The last of the four answers is still in force, so this tap falls back to copying too.
    AppStrings::setCurrent(AppStrings::english());
    tap(only("https://example.com"));
    EXPECT_EQ(screen->snacks.last(), QStringLiteral("Link copied"));
}

TEST_F(EntityTaps, ALookAlikeLinkUnderAFraudWarningAsksBeforeItOpens) {
    host.on(QStringLiteral("open"), Answer::of(EncodableValue(true)));
    const struct {
        const char* name;
        const char* text;
        bool underWarning;
        std::optional<int> answer;
        int sheets;
        bool opened;
        const char* clipboard;
    } cases[] = {
        {"open anyway", "sb3rbank.ru/login", true, 0, 1, true, "before"},
        {"copy", "sb3rbank.ru/login", true, 1, 1, false, "sb3rbank.ru/login"},
        {"dismissed", "sb3rbank.ru/login", true, std::nullopt, 1, false, "before"},
        {"no warning", "sb3rbank.ru/login", false, std::nullopt, 0, true, "before"},
        {"an official link under a warning", "sberbank.ru", true, std::nullopt, 0, true, "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The host's log grows over all the cases, so a new call shows only against the count
        // taken before the tap. The screen, on the other hand, is made anew for each case, and its
        // answer has to be set after that.
        const qsizetype callsBefore = host.calls().size();
        *screen = FakeEntityScreen();
        screen->answer = c.answer;
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        awaitTask(entityActions(screen, files, only(c.text), time, c.underWarning));
        EXPECT_EQ(screen->sheets, c.sheets);
        EXPECT_EQ(host.calls().size() > callsBefore, c.opened);
        EXPECT_EQ(clipboard(), QString::fromUtf8(c.clipboard));
        if (c.sheets) {
            EXPECT_EQ(screen->title,
                      QStringLiteral("Ссылка подделывает официальный сайт: ") + QString::fromUtf8(c.text));
            EXPECT_EQ(screen->labels(),
                      (QStringList{QStringLiteral("Всё равно открыть"), QStringLiteral("Копировать")}));
        }
    }
}

// The order of the rows matters, because the chosen index picks what runs. Copy puts the text of
// the entity on the clipboard as written, not its target, and the snack names the kind; e-mail and
// street addresses share the word "Адрес".
TEST_F(EntityTaps, EveryOtherKindOffersItsActionThenCopy) {
    struct Case {
        const char* text;
        QStringList labels;
        QStringList icons;
        const char* copied;
    };
    const Case cases[] = {
        {"+7 916 123-45-67", {"Позвонить", "Копировать"}, {"phone", "file"}, "Скопировано: Номер"},
        {"a@b.ru", {"Написать письмо", "Копировать"}, {"mail", "file"}, "Скопировано: Адрес"},
        {"ул. Ленина, 5", {"Открыть на карте", "Копировать"}, {"pin", "file"}, "Скопировано: Адрес"},
        {"завтра в 15:00", {"В календарь", "Копировать"}, {"cal", "file"}, "Скопировано: Дата"},
    };
    screen->answer = 1;
    for (const Case& c : cases) {
        const MessageEntity entity = only(c.text);
        tap(entity);
        EXPECT_EQ(screen->title, entity.text);
        EXPECT_EQ(screen->labels(), c.labels) << c.text;
        QStringList icons;
        for (const QVariant& row : screen->rows) icons << row.toMap().value(QStringLiteral("icon")).toString();
        EXPECT_EQ(icons, c.icons) << c.text;
        EXPECT_EQ(clipboard(), entity.text);
        EXPECT_EQ(screen->snacks.last(), QString::fromUtf8(c.copied));
    }
    EXPECT_TRUE(host.calls().isEmpty()) << "copying asks the host nothing";
}

// The host gets the normalised number while the clipboard keeps the one in the message: "8 (916)
// 123-45-67" is dialled as "tel:+79161234567" but copied with its brackets.
TEST_F(EntityTaps, CallingFallsBackToCopyingTheNumber) {
    screen->answer = 0;
    host.on(QStringLiteral("open"), Answer::of(EncodableValue(false)));
    tap(only("звони 8 (916) 123-45-67"));
    ASSERT_TRUE(onlyCall(QStringLiteral("open")));
    EXPECT_EQ(textArgument(*onlyCall(QStringLiteral("open")), "target"), QStringLiteral("tel:+79161234567"));
    EXPECT_EQ(clipboard(), QStringLiteral("8 (916) 123-45-67"));
    EXPECT_EQ(screen->snacks, QStringList{QStringLiteral("Скопировано: Номер")});

    host.on(QStringLiteral("open"), Answer::of(EncodableValue(true)));
    tap(only("a@b.ru"));
    // The log now holds two "open" calls, so the newest one is read directly. The snack count of 1
    // below is the one left by the failed call.
    EXPECT_EQ(textArgument(host.calls().last(), "target"), QStringLiteral("mailto:a@b.ru"));
    EXPECT_EQ(screen->snacks.size(), 1) << "an opened target says nothing";
}

// `answer` stays empty, so each of the three taps shows its sheet and ends there. The date is
// among them to show that no event file is left behind unless the calendar row is chosen.
TEST_F(EntityTaps, ADismissedSheetRunsNothing) {
    host.on(QStringLiteral("open"), Answer::of(EncodableValue(true)));
    for (const char* text : {"+7 916 123-45-67", "завтра в 15:00", "ул. Ленина, 5"}) tap(only(text));
    EXPECT_EQ(screen->sheets, 3);
    EXPECT_TRUE(host.calls().isEmpty());
    EXPECT_TRUE(screen->snacks.isEmpty());
    EXPECT_EQ(clipboard(), QStringLiteral("before"));
    EXPECT_TRUE(shareFiles().isEmpty());
}

// Follows a date from the message to the file handed to the host. The title of the event is the
// entity's text without the word "созвон" before it, and with `now` on 14 March "завтра в 15:00"
// starts at 20260315T150000.
TEST_F(EntityTaps, ADateGoesToTheCalendarAsAnEventFile) {
    screen->answer = 0;
    host.on(QStringLiteral("openWith"), Answer::of(EncodableValue(true)));
    const MessageEntity entity = only("созвон завтра в 15:00");
    tap(entity);
    const engine::MethodCall* call = onlyCall(QStringLiteral("openWith"));
    ASSERT_TRUE(call);
    const QString path = textArgument(*call, "path");
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Событие.ics"));
    // The file is read after the action has ended: it must outlive the tap, because the host
    // receives only a path.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString ics = QString::fromUtf8(file.readAll());
    EXPECT_EQ(ics, buildIcsEvent(*entity.date, QStringLiteral("завтра в 15:00"), time.now()));
    EXPECT_EQ(lineOf(ics, QStringLiteral("DTSTART")), QStringLiteral("DTSTART:20260315T150000"));
    EXPECT_TRUE(screen->snacks.isEmpty());

    host.on(QStringLiteral("openWith"), Answer::of(EncodableValue(false)));
    tap(entity);
    EXPECT_EQ(screen->snacks, QStringList{QStringLiteral("Нет приложения календаря.")});
    // The language changes the name of the file as well as the snack: "Событие.ics" becomes
    // "Event.ics".
    AppStrings::setCurrent(AppStrings::english());
    tap(entity);
    EXPECT_EQ(screen->snacks.last(), QStringLiteral("No calendar app found."));
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("orvel_share/Event.ics"))));
}

// The message text in a real window: a tap on an entity shows the sheet of the kit.
constexpr const char* kEntityScene = R"(
SnackHost {
    PageStackView {
        anchors.fill: parent
        initialPage: Component {
            Item {
                ChatMessageText {
                    objectName: "text"
                    x: 10
                    y: 100
                    width: 380
                    body: "Звони +7 916 123-45-67 завтра в 10:00"
                    linksEnabled: true
                }
            }
        }
    }
}
)";

class EntitySheetQml : public test::ChatListScene, public test::DesktopFilesKit {
protected:
    // The order matters: the base class prepares the QML engine, then the scope that swaps in the
    // recorded `files` is attached to the root context, and only then is the scene loaded, so its
    // items find the override from the start.
    void SetUp() override {
        ChatListScene::SetUp();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        scope = std::make_unique<ProviderScope>(
            std::vector<ProviderOverride>{attachmentSourceProvider.overrideWithValue(files)});
        scope->attachTo(qml().rootContext());
        ASSERT_TRUE(load(kEntityScene));
    }
    // The scene goes first and the scope after it, so the items never outlive the providers they
    // were loaded with.
    void TearDown() override {
        ChatListScene::TearDown();
        scope.reset();
    }

    // Places are read only after the window has laid out: a sheet's rows are placed by its columns on
    // the next polish, which comes on the window's own timer, not with the fake motion.
    void click(QQuickItem* item) {
        ASSERT_TRUE(item);
        settle();
        pointer->click(centre(item));
    }
    // Clicks the message text on the character at `position`.
    void tapCharacter(int position) {
        settle();
        QQuickItem* text = visible("text");
        ASSERT_TRUE(text);
        QRectF rect;
        ASSERT_TRUE(
            QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, rect), Q_ARG(int, position)));
        // The rectangle marks the left edge of the character in the item's own coordinates. Three
        // pixels to the right puts the click on the character itself and not on the border with
        // the one before it.
        pointer->click(text->mapToScene(QPointF(rect.x() + 3, rect.center().y())));
    }
    QString snack() const {
        QQuickItem* text = visible("snackText");
        return text ? text->property("text").toString() : QString();
    }
    bool sheetShown() const { return visible("entity-title") != nullptr; }
    // Moves the kit's animations on, one frame at a time, until `done`.
    bool animateUntil(const std::function<bool()>& done) {
        // The animations run on the fake motion, so waiting alone would never finish them; each
        // round moves them 16 ms and then looks again.
        return spinUntil([&] {
            motion.run(16);
            return done();
        });
    }

    test::FakeMotion motion;
    std::unique_ptr<ProviderScope> scope;
};

TEST_F(EntitySheetQml, APhoneTapOffersCallAndCopyAndCopyTakesTheNumber) {
    // Position 9 is the "9" of "916": the number covers positions 6 to 21 of the body.
    tapCharacter(9);
    ASSERT_TRUE(animateUntil([&] { return sheetShown(); }));
    EXPECT_EQ(visible("entity-title")->property("text").toString(), QStringLiteral("+7 916 123-45-67"));
    QQuickItem* call = visible("entity-action-0");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->property("title").toString(), QStringLiteral("Позвонить"));
    QQuickItem* copy = visible("entity-action-1");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->property("title").toString(), QStringLiteral("Копировать"));
    motion.run(400);  // the sheet settles
    click(copy);
    ASSERT_TRUE(animateUntil([&] { return snack() == QStringLiteral("Скопировано: Номер"); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("+7 916 123-45-67"));
    EXPECT_TRUE(animateUntil([&] { return !sheetShown(); }));
    // Lets queued work run first, so that a late call to the host would be seen by the next check.
    test::drainEvents();
    EXPECT_TRUE(host.calls().isEmpty());
}

TEST_F(EntitySheetQml, TappingOutsideTheSheetRunsNoAction) {
    // The host is ready to open the number, so an action run by mistake would leave a call in the
    // log.
    host.on(QStringLiteral("open"), Answer::of(EncodableValue(true)));
    tapCharacter(9);
    ASSERT_TRUE(animateUntil([&] { return sheetShown(); }));
    motion.run(400);
    pointer->click(QPointF(200, 40));
    ASSERT_TRUE(animateUntil([&] { return !sheetShown(); }));
    test::drainEvents();  // a call to the host would be queued by now
    EXPECT_TRUE(host.calls().isEmpty());
    EXPECT_EQ(snack(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // Plain words are no entity: a tap there shows nothing.
    tapCharacter(2);
    // The motion is moved on for 400 ms before looking, so a sheet that had begun to open would be
    // on screen by then.
    test::drainEvents();
    motion.run(400);
    EXPECT_FALSE(sheetShown());
}

TEST_F(EntitySheetQml, ADateTapAddsThatMomentToTheCalendar) {
    host.on(QStringLiteral("openWith"), Answer::of(EncodableValue(true)));
    // The scene is given no date of its own, so the expected day comes from the system clock and
    // not from a fixed one as in the tests without a window.
    const QDate tomorrow = QDateTime::currentDateTime().addSecs(24 * 3600).date();
    // Position 26 lies inside "завтра", which begins at 23, after the number and a blank.
    tapCharacter(26);
    ASSERT_TRUE(animateUntil([&] { return sheetShown(); }));
    EXPECT_EQ(visible("entity-title")->property("text").toString(), QStringLiteral("завтра в 10:00"));
    EXPECT_EQ(visible("entity-action-0")->property("title").toString(), QStringLiteral("В календарь"));
    motion.run(400);
    click(visible("entity-action-0"));
    ASSERT_TRUE(animateUntil([&] { return onlyCall(QStringLiteral("openWith")) != nullptr; }));
    QFile file(textArgument(*onlyCall(QStringLiteral("openWith")), "path"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(lineOf(QString::fromUtf8(file.readAll()), QStringLiteral("DTSTART")),
              QStringLiteral("DTSTART:") + tomorrow.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("T100000"));
    EXPECT_EQ(snack(), QString());
}

}  // namespace
}  // namespace orvel::chats
