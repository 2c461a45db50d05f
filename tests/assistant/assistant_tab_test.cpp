// The assistant tab ("/orvel"): its rules, and the page in a real QML engine and window on the
// offscreen platform, driven by clicks, with a clock the test sets.

#include "AssistantScreens.h"
#include "account/session/ProfileProviders.h"
#include "assistant/tab/TodayRules.h"
#include "core/hooks/ShellInputs.h"
#include "core/host/DesktopProviders.h"
#include "design/kit/Kit.h"
#include "support/QtPrinters.h"
#include "support/QuickFinders.h"

namespace orvel::assistant::test {
namespace {

// Each case shares one calendar day, 21 April 2026, a Tuesday, so the date line expected below
// stays the same whatever hour is passed.
QDateTime at(int hour, int minute) { return {QDate(2026, 4, 21), QTime(hour, minute)}; }

// The table holds the minutes on both sides of each change, so a bound moved by one minute fails
// here: 04:59 is still night and 05:00 is morning. Night runs across midnight, which is why 23:00
// and 00:00 expect the same words.
TEST(TodayRules, GreetingsChangeAtTheirHours) {
    struct Case {
        int hour, minute;
        const char* ru;
        const char* en;
    };
    const Case cases[] = {
        {0, 0, "Доброй ночи", "Good night"},      {4, 59, "Доброй ночи", "Good night"},
        {5, 0, "Доброе утро", "Good morning"},    {11, 59, "Доброе утро", "Good morning"},
        {12, 0, "Добрый день", "Good afternoon"}, {16, 59, "Добрый день", "Good afternoon"},
        {17, 0, "Добрый вечер", "Good evening"},  {22, 59, "Добрый вечер", "Good evening"},
        {23, 0, "Доброй ночи", "Good night"},
    };
    for (const Case& c : cases) {
        const QTime time(c.hour, c.minute);
        EXPECT_EQ(greetingFor(time, AppStrings::russian()), QString::fromUtf8(c.ru)) << time.toString().toStdString();
        EXPECT_EQ(greetingFor(time, AppStrings::english()), QString::fromUtf8(c.en)) << time.toString().toStdString();
    }
}

TEST(TodayRules, TheGreetingNamesTheFirstWordAndTheDateHasACapitalWeekday) {
    // The name has two spaces after its first word and a third word at the end; the greeting must
    // take "Анна" with no stray space before or after it.
    EXPECT_EQ(greetingLine(at(9, 0), QStringLiteral("Анна  Мария Петрова"), AppStrings::russian()),
              "Доброе утро, Анна");
    EXPECT_EQ(greetingLine(at(21, 0), QStringLiteral("You"), AppStrings::english()), "Good evening, You");
    EXPECT_EQ(todayDateLine(at(9, 0), AppStrings::russian()), "Вторник, 21 апреля");
    EXPECT_EQ(todayDateLine(at(9, 0), AppStrings::english()), "Tuesday, April 21");
}

class AssistantTab : public AssistantScreens {
protected:
    // The scope with the overridden summary is started before the page is shown, so the greeting
    // is built from this name from the outset. Anything else a test wants to set, such as the
    // clock or the server config, has to be in place before this call.
    void showTab(const QString& name = QStringLiteral("Анна Петрова")) {
        account::SelfSummary self;
        self.name = name;
        startScope({account::selfSummaryProvider.overrideWithValue(self)});
        show("AssistantTab { objectName: \"screen\" }");
    }
    QStringList agendaTexts(const char* name) {
        QStringList out;
        for (QQuickItem* i : all(name)) out << i->property("text").toString();
        return out;
    }
};

TEST_F(AssistantTab, GreetsByTheHourOfTheClock) {
    struct Case {
        int hour, minute;
        const char* greeting;
    };
    for (const Case& c :
         {Case{4, 59, "Доброй ночи, Анна"}, Case{5, 0, "Доброе утро, Анна"}, Case{12, 0, "Добрый день, Анна"},
          Case{17, 0, "Добрый вечер, Анна"}, Case{23, 0, "Доброй ночи, Анна"}}) {
        // The clock is moved first because the page reads the hour for its greeting when it is
        // shown.
        now = at(c.hour, c.minute);
        showTab();
        EXPECT_EQ(textOf("today-greeting"), QString::fromUtf8(c.greeting)) << now.toString().toStdString();
        EXPECT_EQ(textOf("today-date"), "Вторник, 21 апреля");
        // Takes the page and scope down by hand so that the next hour starts from a fresh page.
        // The framework calls it once more after the last case, so it must bear being run twice.
        TearDown();
    }
}

TEST_F(AssistantTab, DemoModeShowsTheSampleAgendaInRussianEvenInEnglish) {
    // English holds just while the page is built, then Russian is put back for the tests that
    // follow. The greeting read afterwards is still English, while the sample agenda is Russian in
    // either language.
    AppStrings::setCurrent(AppStrings::english());
    showTab(QStringLiteral("Anna"));
    AppStrings::setCurrent(AppStrings::russian());
    EXPECT_EQ(textOf("today-greeting"), "Good afternoon, Anna");
    EXPECT_EQ(agendaTexts("today-title"), QStringList({"Звонок с Еленой", "Ужин в «Ракушке»", "День рождения Олега"}));
    EXPECT_EQ(agendaTexts("today-note"),
              QStringList({"из чата «Елена Кузнецова»", "Подтверждено · 4 гостя", "Поздравить"}));
    EXPECT_TRUE(item("today-label"));
}

TEST_F(AssistantTab, WithAServerOnlyTheGreetingTheDateAndTheButtonAreShown) {
    // A server config is what turns the sample agenda off: the label and the titles must both be
    // absent, not merely empty.
    serverConfig = data::ServerConfig::fromOrigin(QStringLiteral("https://api.example.org"));
    showTab();
    EXPECT_EQ(textOf("today-greeting"), "Добрый день, Анна");
    EXPECT_FALSE(item("today-label"));
    EXPECT_TRUE(all("today-title").isEmpty());
    EXPECT_TRUE(item("ask-orvel"));
}

TEST_F(AssistantTab, TheAskButtonOpensTheAssistantChat) {
    showTab();
    EXPECT_EQ(textOf("ask-orvel-text"), "Скажите, что сделать");
    tap("ask-orvel");
    EXPECT_EQ(router->currentLocation(), "/chat/orvel");
    EXPECT_EQ(router->top().screen, "AssistantChatScreen");
}

// On the narrow layout the ask button stands above the tab bar, and the header's profile chip
// shows the initials and opens the profile.
TEST_F(AssistantTab, TheNarrowAskButtonStandsAboveTheTabBarAndTheChipOpensTheProfile) {
    // The summary is left empty and the name comes from profileNameProvider, so the initials "АП"
    // on the chip can come from that provider alone.
    startScope({account::selfSummaryProvider.overrideWithValue(account::SelfSummary{}),
                profileNameProvider.overrideWithValue(QStringLiteral("Анна Петрова"))});
    show("AssistantTab { objectName: \"screen\" }", {420, 900});
    QQuickItem* ask = visible("ask-orvel");
    ASSERT_TRUE(ask);
    // Scene coordinates grow downwards, so the button's lower edge must lie no further down than
    // the top of the tab bar, in a window 900 high.
    EXPECT_LE(sceneRect(ask).bottom(), 900 - design::Kit::kNarrowTabBarHeight);
    QQuickItem* chip = visible("header-profile");
    ASSERT_TRUE(chip);
    EXPECT_TRUE(orvel::test::showsVisibleText(chip, QStringLiteral("АП")));
    tap("header-profile");
    EXPECT_EQ(router->currentLocation(), "/profile");
}

TEST_F(AssistantTab, OnTheWideLayoutTheAskButtonSelectsTheAssistantChat) {
    startScope();
    show("AssistantTab { objectName: \"screen\" }", {1000, 800});
    // In a window 1000 wide the tap must not navigate. It leaves the location as it was and puts
    // the chat's id into chatToOpenProvider, where the narrow flow would go to "/chat/orvel".
    const QString before = router->currentLocation();
    tap("ask-orvel");
    EXPECT_EQ(container().read(chatToOpenProvider), std::optional<QString>(QStringLiteral("orvel")));
    EXPECT_EQ(router->currentLocation(), before);
}

}  // namespace
}  // namespace orvel::assistant::test
